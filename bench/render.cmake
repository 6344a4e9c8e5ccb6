vestrel_bench(bench_render ${CMAKE_CURRENT_SOURCE_DIR}/RenderBench.cpp engine_render)
target_compile_definitions(bench_render PRIVATE VESTREL_BENCH_ASSETS="${CMAKE_SOURCE_DIR}/assets")
