# vestrel_module(<target> [DEPS <targets...>] [TEST_DEPS <targets...>])
# Builds the folder's *.cpp into one static library and, when the folder has a
# test/ folder, its *.cpp into one GoogleTest binary registered with CTest.
function(vestrel_module target)
  cmake_parse_arguments(VM "" "" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${VM_DEPS})
  if(VESTREL_TESTS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/test)
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test/*.cpp)
    if(tests)
      add_executable(${target}_tests ${tests})
      target_link_libraries(${target}_tests PRIVATE ${target} ${VM_TEST_DEPS} GTest::gtest GTest::gtest_main)
      target_compile_definitions(${target}_tests PRIVATE
        VESTREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
        VESTREL_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/test/data")
      add_test(NAME ${target} COMMAND ${target}_tests)
      set_tests_properties(${target} PROPERTIES ENVIRONMENT "VESTREL_ASSETS=${CMAKE_SOURCE_DIR}/assets")
    endif()
  endif()
endfunction()

# vestrel_bench(<name> <source> <deps...>): one Google Benchmark program.
function(vestrel_bench name source)
  find_package(benchmark REQUIRED)
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${ARGN} benchmark::benchmark)
endfunction()
