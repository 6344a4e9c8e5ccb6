vestrel_bench(bench_burstfx ${CMAKE_CURRENT_SOURCE_DIR}/BurstFxBench.cpp audio_fx engine_render engine_core)
target_compile_definitions(bench_burstfx PRIVATE VESTREL_SOURCE_ASSETS="${CMAKE_SOURCE_DIR}/assets")
