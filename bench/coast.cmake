vestrel_bench(bench_coast ${CMAKE_CURRENT_SOURCE_DIR}/CoastBench.cpp world)
target_compile_definitions(bench_coast PRIVATE VESTREL_BENCH_ASSETS="${CMAKE_SOURCE_DIR}/assets")
