vestrel_bench(bench_bridge ${CMAKE_CURRENT_SOURCE_DIR}/BridgeBench.cpp world)
target_compile_definitions(bench_bridge PRIVATE
  VESTREL_BENCH_ASSETS="${CMAKE_SOURCE_DIR}/assets"
  VESTREL_BENCH_BUILT_ASSETS="${CMAKE_BINARY_DIR}/bin/assets")
add_dependencies(bench_bridge coast_assets model_assets)
