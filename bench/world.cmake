vestrel_bench(bench_world ${CMAKE_CURRENT_SOURCE_DIR}/WorldBench.cpp world)
target_compile_definitions(bench_world PRIVATE VESTREL_BENCH_ASSETS="${CMAKE_SOURCE_DIR}/assets")
