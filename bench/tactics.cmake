vestrel_bench(bench_tactics ${CMAKE_CURRENT_SOURCE_DIR}/TacticsBench.cpp rules)
