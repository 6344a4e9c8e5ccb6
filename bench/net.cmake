vestrel_bench(bench_net ${CMAKE_CURRENT_SOURCE_DIR}/NetBench.cpp engine_net)
# The downloads are served by the tests' loopback server.
target_sources(bench_net PRIVATE ${CMAKE_SOURCE_DIR}/engine/net/test/LoopbackServer.cpp)
