vestrel_bench(bench_app ${CMAKE_CURRENT_SOURCE_DIR}/AppBench.cpp engine_app engine_core)
