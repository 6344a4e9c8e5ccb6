vestrel_bench(bench_gui ${CMAKE_CURRENT_SOURCE_DIR}/GuiBench.cpp engine_gui)
target_compile_definitions(bench_gui PRIVATE VESTREL_BENCH_ASSETS="${CMAKE_SOURCE_DIR}/assets")
