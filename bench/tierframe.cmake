vestrel_bench(bench_tierframe ${CMAKE_CURRENT_SOURCE_DIR}/TierFrameBench.cpp director screens engine_app)
target_compile_definitions(bench_tierframe PRIVATE VESTREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
vestrel_bench_with_art(bench_tierframe)
