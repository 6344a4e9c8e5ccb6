vestrel_bench(bench_jongno ${CMAKE_CURRENT_SOURCE_DIR}/JongnoBench.cpp world city)
target_compile_definitions(bench_jongno PRIVATE VESTREL_BENCH_ASSETS="${CMAKE_SOURCE_DIR}/assets")
