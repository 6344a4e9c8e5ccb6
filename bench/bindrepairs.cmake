vestrel_bench(bench_bindrepairs ${CMAKE_CURRENT_SOURCE_DIR}/BindRepairsBench.cpp avatars engine_model engine_render)
target_compile_definitions(bench_bindrepairs PRIVATE VESTREL_MODEL_ASSETS="${CMAKE_BINARY_DIR}/bin/assets")
vestrel_assets_for(idol_assets bench_bindrepairs)
