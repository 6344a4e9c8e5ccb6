vestrel_bench(bench_casthead ${CMAKE_CURRENT_SOURCE_DIR}/CastHeadBench.cpp avatars engine_render engine_core)
target_compile_definitions(bench_casthead PRIVATE VESTREL_MODEL_ASSETS="${CMAKE_BINARY_DIR}/bin/assets"
  VESTREL_BENCH_ASSETS="${CMAKE_SOURCE_DIR}/assets" VESTREL_CASTHEAD_HOSTILE="${CMAKE_BINARY_DIR}/testdata/castheads")
vestrel_assets_for(casthead_assets bench_casthead)
# The mount and styling benches dress the generated performer bodies.
vestrel_assets_for(performer_assets bench_casthead)
