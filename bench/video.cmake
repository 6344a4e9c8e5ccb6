vestrel_bench(bench_video ${CMAKE_CURRENT_SOURCE_DIR}/VideoBench.cpp engine_video)
target_compile_definitions(bench_video PRIVATE
  VESTREL_STORY_VIDEO="${CMAKE_BINARY_DIR}/bin/assets/Story/ep0-story-intro.mp4"
  VESTREL_SOURCE_ASSETS="${CMAKE_SOURCE_DIR}/assets")
add_dependencies(bench_video video_assets)
