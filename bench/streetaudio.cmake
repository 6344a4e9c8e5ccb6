vestrel_bench(bench_streetaudio ${CMAKE_CURRENT_SOURCE_DIR}/StreetAudioBench.cpp audio_fx engine_audio)
target_compile_definitions(bench_streetaudio PRIVATE
  VESTREL_SOURCE_ASSETS="${CMAKE_SOURCE_DIR}/assets" VESTREL_BUILT_ASSETS="${CMAKE_BINARY_DIR}/bin/assets")
vestrel_assets_for(audio_assets bench_streetaudio)
