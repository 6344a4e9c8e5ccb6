vestrel_bench(bench_audio ${CMAKE_CURRENT_SOURCE_DIR}/AudioBench.cpp engine_audio engine_audio_testkit tool_audiogen)
