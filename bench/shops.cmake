vestrel_bench(bench_shops ${CMAKE_CURRENT_SOURCE_DIR}/ShopsBench.cpp world city)
target_compile_definitions(bench_shops PRIVATE
  VESTREL_BENCH_ASSETS="${CMAKE_SOURCE_DIR}/assets"
  VESTREL_BENCH_BUILT_ASSETS="${CMAKE_BINARY_DIR}/bin/assets")
add_dependencies(bench_shops city_assets coast_assets)
