vestrel_bench(bench_encounters ${CMAKE_CURRENT_SOURCE_DIR}/EncountersBench.cpp director screens engine_app)
target_compile_definitions(bench_encounters PRIVATE VESTREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
vestrel_bench_with_art(bench_encounters)
