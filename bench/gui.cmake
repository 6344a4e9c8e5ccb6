vestrel_bench(bench_gui ${CMAKE_CURRENT_SOURCE_DIR}/GuiBench.cpp engine_gui)
target_compile_definitions(bench_gui PRIVATE VESTREL_BENCH_ASSETS="${CMAKE_SOURCE_DIR}/assets")

# Our GUI against Dear ImGui (Debian's libimgui-dev), which only this
# benchmark links; without it the comparison is left out.
find_package(PkgConfig REQUIRED)
pkg_check_modules(IMGUI IMPORTED_TARGET imgui)
if(IMGUI_FOUND)
  vestrel_bench(bench_gui_imgui ${CMAKE_CURRENT_SOURCE_DIR}/GuiImGuiBench.cpp engine_gui PkgConfig::IMGUI)
  target_compile_definitions(bench_gui_imgui PRIVATE VESTREL_BENCH_ASSETS="${CMAKE_SOURCE_DIR}/assets")
else()
  message(STATUS "Dear ImGui (libimgui-dev) not found: bench_gui_imgui, the comparison with it, is not built")
endif()
