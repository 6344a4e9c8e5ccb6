vestrel_bench(bench_homeidle ${CMAKE_CURRENT_SOURCE_DIR}/HomeIdleBench.cpp performers)
target_compile_definitions(bench_homeidle PRIVATE
  VESTREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}" VESTREL_BUILT_ASSETS="${CMAKE_BINARY_DIR}/bin/assets")
vestrel_assets_for(performer_assets bench_homeidle)
