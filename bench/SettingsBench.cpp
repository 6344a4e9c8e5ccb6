/*
 * Times GUI passes of the settings and download sheets, and the handling of a slider drag. Each
 * benchmark starts the GUI, creates a director, runs one frame and then opens its sheet by setting
 * an overlay flag. Two of them leave the timing to TimeGuiPasses; the drag feeds mouse events
 * through GuiLayer itself and counts the bytes allocated.
 */
#include <benchmark/benchmark.h>

#include "bench/DirectorGuiBench.h"
#include "engine/gui/GUIUtility.h"
#include "screens/HomeLayout.h"
#include "screens/SettingsSheet.h"

using namespace vestrel;
using vestrel::bench::allocatedBytes;

namespace {

// One GUI pass of the settings sheet at home, every row drawn.
void BM_SettingsSheetPass(benchmark::State& state) {
    bench::StartDirectorGui(state);
    FixedCourseDemo* director = test::CreateDirector();
    test::Frame();
    director->overlays.audioSettingsOpen = true;
    bench::TimeGuiPasses(state, *director, 3);
    state.SetLabel("microseconds per GUI pass");
    bench::EndDirectorGui();
}
BENCHMARK(BM_SettingsSheetPass)->Args({1170, 2532})->Args({2532, 1170})->Unit(benchmark::kMicrosecond);

// A drag on the music slider: each event sets the live volume.
void BM_SettingsSliderDrag(benchmark::State& state) {
    bench::StartDirectorGui(state);
    FixedCourseDemo* director = test::CreateDirector();
    test::Frame();
    director->overlays.audioSettingsOpen = true;
    float s = FixedCourseDemo::GuiScale();
    Rect safe = UsableSafeArea(GuiKit::NativeSafeRect(s), Screen::width() / s, Screen::height() / s);
    // Repeats the sheet's own layout call to find the first mixer row, so the pointer follows the
    // row if the layout changes.
    Rect row = LayOutSettingsSheet(safe, true, director->streetAudio != nullptr).Mixer(0);
    // Maps a slider value from 0 to 1 onto the track, which is inset 14 units at both ends, then
    // scales to screen pixels. In a row 228 wide, 0.5 is 114 units from the left edge.
    auto at = [&](float v) { return Vector2(row.x + 14 + v * (row.width - 28), row.yMax() - 14) * s; };
    auto pass = [&](EventType type, Vector2 p) {
        Event e;
        e.type = type;
        e.mousePosition = p;
        std::vector<Event> events{e};
        GuiLayer::RunFrame(events, [&] { director->OnGUI(); });
    };
    // Clears any control still held from earlier, so the press below can take hold of the slider.
    GUIUtility::hotControl = 0;
    pass(EventType::MouseDown, at(0.5f));
    long long bytes = 0;
    int k = 0;
    for (auto _ : state) {
        long long before = allocatedBytes.load();
        // Alternates between 0.7 and 0.3 so that every event really changes the value.
        pass(EventType::MouseDrag, at((k++ & 1) ? 0.3f : 0.7f));
        bytes += allocatedBytes.load() - before;
    }
    // Reads 1 if slider 0 is still held after the timed drags. It must be read before the MouseUp
    // below releases it.
    state.counters["held"] = director->settingsSheet.state.activeAudioSlider == 0;
    state.counters["bytes_per_pass"] = double(bytes) / double(state.iterations());
    state.SetLabel("microseconds per drag event");
    pass(EventType::MouseUp, at(0.5f));
    bench::EndDirectorGui();
}
BENCHMARK(BM_SettingsSliderDrag)->Args({1170, 2532})->Unit(benchmark::kMicrosecond);

// The download sheet with a full roster of fifteen listed.
void BM_DownloadSheetPass(benchmark::State& state) {
    bench::StartDirectorGui(state);
    bench::RegisterGuestRunners(15);
    FixedCourseDemo* director = test::CreateDirector();
    test::Frame();
    director->overlays.otaPanelOpen = true;
    bench::TimeGuiPasses(state, *director, 3);
    state.SetLabel("microseconds per GUI pass");
    bench::EndDirectorGui();
}
BENCHMARK(BM_DownloadSheetPass)->Args({1170, 2532})->Args({2532, 1170})->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
