vestrel_bench(bench_core ${CMAKE_CURRENT_SOURCE_DIR}/CoreBench.cpp engine_core)
