vestrel_bench(bench_avatars ${CMAKE_CURRENT_SOURCE_DIR}/AvatarsBench.cpp avatars engine_model engine_render)
target_compile_definitions(bench_avatars PRIVATE VESTREL_MODEL_ASSETS="${CMAKE_BINARY_DIR}/bin/assets"
  VESTREL_BENCH_ASSETS="${CMAKE_SOURCE_DIR}/assets")
# The mirror bench mounts the idols on the generated performer bodies.
vestrel_assets_for(performer_assets bench_avatars)
