vestrel_bench(bench_hub ${CMAKE_CURRENT_SOURCE_DIR}/HubBench.cpp director screens engine_app)
target_compile_definitions(bench_hub PRIVATE VESTREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                             VESTREL_BUILT_ASSETS="${CMAKE_BINARY_DIR}/bin/assets")
