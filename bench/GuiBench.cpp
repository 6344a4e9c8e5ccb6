#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GUIPass.h"
#include "engine/gui/GUISkin.h"
#include "engine/gui/GuiDraw.h"

using namespace vestrel;

namespace {

const char* Words[] = {"무대", "Stage", "ステージ", "舞台", "응원봉", "Cheer", "アルバム", "专辑", "Gear", "보석"};

// A screen of 75 labels and 75 buttons in a 390-unit layout scaled to a
// phone, the way the game's screens draw: glass rect, rim, text.
struct Screen150 {
    std::vector<std::string> labels;
    GUIStyle labelStyle, buttonStyle;
    int clicks = 0;

    Screen150() {
        for (int i = 0; i < 150; ++i)
            labels.push_back(std::string(Words[i % 10]) + " " + Words[(i * 7 + 3) % 10] + " " + std::to_string(i));
        labelStyle.fontSize = 13;
        labelStyle.alignment = TextAnchor::MiddleLeft;
        labelStyle.clipping = TextClipping::Clip;
        labelStyle.normal.textColor = Color::white;
        buttonStyle = labelStyle;
        buttonStyle.fontStyle = FontStyle::Bold;
        buttonStyle.alignment = TextAnchor::MiddleCenter;
    }

    void OnGUI() {
        GUI::SetMatrix(Matrix4x4::Scale({2.769f, 2.769f, 1}));
        for (int i = 0; i < 150; ++i) {
            Rect r(8 + (i % 3) * 126.0f, 8 + (i / 3) * 16.5f, 120, 15);
            if (i % 2 == 0) {
                GUI::Label(r, GUIContent(labels[i]), labelStyle);
            } else {
                GUI::DrawTexture(r, TextureRef(), ScaleMode::StretchToFill, true, 0, Color(0.05f, 0.08f, 0.14f, 0.4f), 0, 7);
                GUI::DrawTexture(r, TextureRef(), ScaleMode::StretchToFill, true, 0, Color(1, 1, 1, 0.28f), 1.2f, 7);
                if (GUI::Button(r, GUIContent(labels[i]), buttonStyle)) ++clicks;
            }
        }
    }
};

void BM_GuiFrame150(benchmark::State& state) {
    GUIPass::SetScreenSize(1080, 2400);
    Screen150 screen;
    std::vector<Event> input(1);
    input[0].type = EventType::MouseMove;
    input[0].mousePosition = {300, 400};
    auto onGUI = [&] { screen.OnGUI(); };
    GUIPass::RunFrame(input, onGUI);  // glyphs into the atlas once
    for (auto _ : state) {
        std::vector<Event> events = input;
        GUIPass::RunFrame(events, onGUI);
        benchmark::DoNotOptimize(GUIPass::drawList().commands().data());
    }
    state.counters["batches"] = GUIPass::drawList().CountBatches();
    state.counters["commands"] = double(GUIPass::drawList().commands().size());
    state.counters["glyphs"] = double(GUIPass::drawList().glyphs().size());
}
BENCHMARK(BM_GuiFrame150)->Unit(benchmark::kMicrosecond);

// The same screen with every string new each frame (a counter ticking in each
// label): the cost of laying out text that the cache has not seen.
void BM_GuiFrame150FreshText(benchmark::State& state) {
    GUIPass::SetScreenSize(1080, 2400);
    Screen150 screen;
    std::vector<Event> none;
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (int i = 0; i < 150; ++i)
            screen.labels[i] = std::string(Words[i % 10]) + " " + std::to_string(frame * 1000 + i);
        GUIPass::RunFrame(none, [&] { screen.OnGUI(); });
    }
    state.counters["batches"] = GUIPass::drawList().CountBatches();
}
BENCHMARK(BM_GuiFrame150FreshText)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
