vestrel_bench(bench_encounters ${CMAKE_CURRENT_SOURCE_DIR}/EncountersBench.cpp director screens engine_app)
target_compile_definitions(bench_encounters PRIVATE
  VESTREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}" VESTREL_BUILT_ASSETS="${CMAKE_BINARY_DIR}/bin/assets")
vestrel_assets_for(performer_assets bench_encounters)
