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

# vestrel_assets_for(<assets> <users...>): each user (the executable, a test
# binary, a benchmark) depends on the generated assets. Users are defined after
# tools/, so the dependencies are added once the whole tree is read.
function(vestrel_assets_for assets)
  foreach(user IN LISTS ARGN)
    set_property(GLOBAL APPEND PROPERTY VESTREL_ASSET_USES "${assets}>${user}")
  endforeach()
endfunction()

# Called at the end of the top-level file; users not built (benchmarks off, a
# core-only build) are skipped.
function(vestrel_apply_asset_uses)
  get_property(uses GLOBAL PROPERTY VESTREL_ASSET_USES)
  foreach(use IN LISTS uses)
    string(REPLACE ">" ";" pair "${use}")
    list(GET pair 0 assets)
    list(GET pair 1 user)
    if(TARGET ${user} AND TARGET ${assets})
      add_dependencies(${user} ${assets})
    endif()
  endforeach()
endfunction()
