vestrel_bench(bench_physics ${CMAKE_CURRENT_SOURCE_DIR}/PhysicsBench.cpp engine_physics)
