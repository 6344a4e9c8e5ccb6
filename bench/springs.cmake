vestrel_bench(bench_springs ${CMAKE_CURRENT_SOURCE_DIR}/SpringsBench.cpp avatars engine_model engine_render)
target_compile_definitions(bench_springs PRIVATE VESTREL_MODEL_ASSETS="${CMAKE_BINARY_DIR}/bin/assets")
vestrel_assets_for(idol_assets bench_springs)
