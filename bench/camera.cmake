vestrel_bench(bench_camera ${CMAKE_CURRENT_SOURCE_DIR}/CameraBench.cpp director screens engine_app)
target_compile_definitions(bench_camera PRIVATE VESTREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
