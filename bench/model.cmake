vestrel_bench(bench_model ${CMAKE_CURRENT_SOURCE_DIR}/ModelBench.cpp engine_model)
target_compile_definitions(bench_model PRIVATE VESTREL_MODEL_ASSETS="${CMAKE_BINARY_DIR}/bin/assets")
add_dependencies(bench_model model_assets)
