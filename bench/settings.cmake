vestrel_bench(bench_settings ${CMAKE_CURRENT_SOURCE_DIR}/SettingsBench.cpp director screens engine_app)
target_compile_definitions(bench_settings PRIVATE VESTREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                                  VESTREL_BUILT_ASSETS="${CMAKE_BINARY_DIR}/bin/assets")
