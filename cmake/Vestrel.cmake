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
      target_link_libraries(${target}_tests PRIVATE ${target} ${VM_TEST_DEPS})
      target_compile_definitions(${target}_tests PRIVATE
        VESTREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
        VESTREL_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/test/data")
      vestrel_gtests(${target}_tests ${target} "VESTREL_ASSETS=${CMAKE_SOURCE_DIR}/assets")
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

# vestrel_gtests(<binary> <name> [<VAR=value>...]): links the project's test
# main into a GoogleTest binary and registers each of its cases with CTest as
# "<name>.<Suite>.<Case>", run with the given environment. The cases are read
# from the binary when CTest starts (see GTestCases.cmake), as they are only
# known once it is built; vestrel_test_environment adds variables later.
function(vestrel_gtests binary name)
  target_link_libraries(${binary} PRIVATE vestrel_test_main)
  set_property(GLOBAL APPEND PROPERTY VESTREL_GTEST_ENV_${name} ${ARGN})
  set_property(GLOBAL APPEND PROPERTY VESTREL_GTESTS "${binary}>${name}>${CMAKE_CURRENT_BINARY_DIR}")
endfunction()

# vestrel_test_environment(<name> <VAR=value>...): more environment for the
# cases of the binary registered as <name>.
function(vestrel_test_environment name)
  set_property(GLOBAL APPEND PROPERTY VESTREL_GTEST_ENV_${name} ${ARGN})
endfunction()

# Called at the end of the top-level file, once every folder has said what its
# tests need: writes each binary's CTest include file.
function(vestrel_apply_gtests)
  get_property(binaries GLOBAL PROPERTY VESTREL_GTESTS)
  foreach(entry IN LISTS binaries)
    string(REPLACE ">" ";" parts "${entry}")
    list(GET parts 0 binary)
    list(GET parts 1 name)
    list(GET parts 2 dir)
    get_property(environment GLOBAL PROPERTY VESTREL_GTEST_ENV_${name})
    set(include_file ${dir}/${name}_cases.cmake)
    file(GENERATE OUTPUT ${include_file} CONTENT
"set(GTEST_BINARY [==[$<TARGET_FILE:${binary}>]==])
set(GTEST_PREFIX [==[${name}.]==])
set(GTEST_EMULATOR [==[${CMAKE_CROSSCOMPILING_EMULATOR}]==])
set(GTEST_ENVIRONMENT [==[${environment}]==])
set(GTEST_LIST_FILE [==[${dir}/${name}_cases.txt]==])
include([==[${CMAKE_SOURCE_DIR}/cmake/GTestCases.cmake]==])
")
    set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
  endforeach()
endfunction()
