vestrel_bench(bench_rostersheets ${CMAKE_CURRENT_SOURCE_DIR}/RosterSheetsBench.cpp director screens engine_app)
target_compile_definitions(bench_rostersheets PRIVATE VESTREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                                      VESTREL_BUILT_ASSETS="${CMAKE_BINARY_DIR}/bin/assets")
