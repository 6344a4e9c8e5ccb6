vestrel_bench(bench_rules ${CMAKE_CURRENT_SOURCE_DIR}/RulesBench.cpp rules)
target_compile_definitions(bench_rules PRIVATE VESTREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
