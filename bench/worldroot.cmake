vestrel_bench(bench_worldroot ${CMAKE_CURRENT_SOURCE_DIR}/WorldRootBench.cpp world city)
target_compile_definitions(bench_worldroot PRIVATE VESTREL_BENCH_ASSETS="${CMAKE_SOURCE_DIR}/assets")
vestrel_bench_with_art(bench_worldroot)
