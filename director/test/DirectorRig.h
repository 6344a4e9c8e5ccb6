#pragma once
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "director/FixedCourseDemo.h"
#include "engine/app/FrameLoop.h"
#include "engine/core/Application.h"
#include "engine/core/FileUtil.h"
#include "engine/core/FrameHooks.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/QualitySettings.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/gui/GuiLayer.h"
#include "engine/render/GlesBackend.h"
#include "engine/render/Graphics.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/NullBackend.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "rules/GameLocale.h"
#include "rules/RunnerCatalog.h"

namespace vestrel::test {

// The engine the way a game test wants it: batch mode (unless asked
// otherwise), the null renderer, an empty in-memory preference store and
// every process-wide setting back at its start.
inline void StartEngine(bool batch = true, int width = 780, int height = 1688) {
    Scene::Clear();
    Application::SetBatchMode(batch);
    Resources::SetRoots({VESTREL_SOURCE_DIR "/assets"});
#ifdef VESTREL_BUILT_ASSETS
    Resources::AddRoot(VESTREL_BUILT_ASSETS);  // the generated stand-in art
#endif
    PlayerPrefs::UseMemory();
    Screen::SetSize(width, height);
    GuiLayer::SetScreenSize(width, height);  // a GUI test before may have left its own
    Time::Reset();
    FrameLoop::Reset();
    Input::Reset();
    RenderSettings::Reset();
    QualitySettings::Reset();
    GameLocale::Reset();
    RunnerCatalog::ClearOta();
    if (!Graphics::backend()) Graphics::SetBackend(std::make_unique<NullBackend>());
    RenderSystem::Install();
    static bool guiInstalled = false;
    if (!guiInstalled) {
        GuiLayer::Install();
        guiInstalled = true;
    }
}

// One frame of `seconds`, input first as the application feeds it; without
// `render` the frame skips the render step (a software GL frame is slow).
inline void Frame(double seconds = 1.0 / 60.0, bool render = true) {
    FrameLoop::RunFrame(seconds, render ? FrameHooks::RunRender : std::function<void()>());
    Input::BeginFrame();
}

// Puts the GLES renderer behind the engine StartEngine set up, for pictures;
// false when this machine has none.
inline bool UseGles() {
    Graphics::SetBackend(GlesBackend::Create());
    if (!Graphics::backend()) return false;
    return true;
}

// With VESTREL_TEST_KEEP=1, the last rendered frame is kept as a PNG in
// `folder` under the temp folder, for a look.
inline void KeepScreenPicture(const char* folder, const std::string& name) {
    if (!std::getenv("VESTREL_TEST_KEEP")) return;
    auto image = Graphics::backend()->ReadScreenPixels();
    if (!image) return;
    auto dir = std::filesystem::temp_directory_path() / folder;
    std::filesystem::create_directories(dir);
    auto png = ImageCodec::EncodePng(*image);
    FileUtil::WriteAtomically(dir / name, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
}

// The pixel of a read-back screen picture under a point in GUI units (the
// picture's rows run bottom-up).
inline Color32 GuiPixel(const Image& image, Vector2 gui, float scale) {
    int x = int(gui.x * scale), y = image.height - 1 - int(gui.y * scale);
    return image.pixels[std::size_t(y) * image.width + x];
}

inline FixedCourseDemo* CreateDirector() {
    return GameObject::Create("Fixed course demo")->AddComponent<FixedCourseDemo>();
}

// Starts a squad of `count` on the course `courseId`; false when there is no such course.
inline bool BeginRunOn(FixedCourseDemo& director, int count, const std::string& courseId) {
    const GwangalliCourse* found = nullptr;
    for (const GwangalliCourse& course : director.courses)
        if (course.Id() == courseId) found = &course;
    if (!found) return false;
    director.squad = SquadLineup::Default(count);
    director.AdvanceSelectedCourse(found);
    director.BeginRun();
    return true;
}

// A three-runner encounter run (course 02-11) just started, quietly.
inline FixedCourseDemo* LiveEncounterRun(int width, int height) {
    StartEngine(true, width, height);
    Log::SetConsoleEnabled(false);
    FixedCourseDemo* director = CreateDirector();
    BeginRunOn(*director, 3, "02-11");
    return director;
}

// Steps the run until it completes (or a minute and a half of game time passes).
inline void RunToEnd(FixedCourseDemo& director, double step = 0.05) {
    for (int i = 0; i < 4000 && director.run && !director.run->Complete(); ++i) director.AdvancePresentation(step);
}

}  // namespace vestrel::test
