vestrel_bench(bench_blocks ${CMAKE_CURRENT_SOURCE_DIR}/BlocksBench.cpp world city rules)
target_compile_definitions(bench_blocks PRIVATE
  VESTREL_BENCH_ASSETS="${CMAKE_SOURCE_DIR}/assets"
  VESTREL_BENCH_BUILT_ASSETS="${CMAKE_BINARY_DIR}/bin/assets")
add_dependencies(bench_blocks city_assets coast_assets)
