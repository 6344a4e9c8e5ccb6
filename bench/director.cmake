vestrel_bench(bench_director ${CMAKE_CURRENT_SOURCE_DIR}/DirectorBench.cpp director)
