vestrel_bench(bench_gui ${CMAKE_CURRENT_SOURCE_DIR}/GuiBench.cpp engine_gui)
