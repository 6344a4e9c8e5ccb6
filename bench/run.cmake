vestrel_bench(bench_run ${CMAKE_CURRENT_SOURCE_DIR}/RunBench.cpp director screens engine_app)
target_compile_definitions(bench_run PRIVATE VESTREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
vestrel_bench_with_art(bench_run)
