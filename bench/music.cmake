vestrel_bench(bench_music ${CMAKE_CURRENT_SOURCE_DIR}/MusicBench.cpp director screens engine_app)
target_compile_definitions(bench_music PRIVATE VESTREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                               VESTREL_BUILT_ASSETS="${CMAKE_BINARY_DIR}/bin/assets")
