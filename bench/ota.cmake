vestrel_bench(bench_ota ${CMAKE_CURRENT_SOURCE_DIR}/OtaBench.cpp avatars engine_net engine_core)
# The feed is served by the tests' loopback server.
target_sources(bench_ota PRIVATE ${CMAKE_SOURCE_DIR}/engine/net/test/LoopbackServer.cpp)
