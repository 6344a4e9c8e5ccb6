#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <charconv>
#include <cstdlib>
#include <functional>

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GuiLayer.h"
#include "engine/gui/GUISkin.h"
#include "engine/core/Resources.h"
#include "engine/render/GlesBackend.h"
#include "engine/render/HeadlessGlContext.h"
#include "engine/render/NullBackend.h"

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
                GUI::DrawTexture(r, nullptr, ScaleMode::StretchToFill, true, 0, Color(0.05f, 0.08f, 0.14f, 0.4f), 0, 7);
                GUI::DrawTexture(r, nullptr, ScaleMode::StretchToFill, true, 0, Color(1, 1, 1, 0.28f), 1.2f, 7);
                if (GUI::Button(r, GUIContent(labels[i]), buttonStyle)) ++clicks;
            }
        }
    }
};

// One frame as the engine runs it, from the first event to the vertices
// ready for the backend: a pointer move (layout, move, layout, repaint), the
// batches planned and the vertex buffer built.
struct Frame150 {
    Screen150 screen;
    std::vector<Event> input{1};
    std::vector<Event> events;
    NullBackend backend;
    GuiVertexBuffer vertices;
    std::function<void()> onGUI = [this] { screen.OnGUI(); };

    Frame150() {
        GuiLayer::SetScreenSize(1080, 2400);
        input[0].type = EventType::MouseMove;
        input[0].mousePosition = {300, 400};
    }
    void Run() {
        events = input;
        GuiLayer::RunFrame(events, onGUI);
        backend.DrawGui(GuiLayer::drawList());
        BuildGuiVertices(GuiLayer::drawList(), vertices);
        benchmark::DoNotOptimize(vertices.quads.data());
    }
    void Count(benchmark::State& state) {
        state.counters["batches"] = backend.lastGuiStats().batches;
        state.counters["quads"] = backend.lastGuiStats().quads;
        state.counters["glyphs"] = backend.lastGuiStats().glyphs;
        state.counters["vertexBytes"] = double(vertices.quads.size() * sizeof(vertices.quads[0]));
    }
};

void BM_GuiFrame150(benchmark::State& state) {
    Frame150 frame;
    frame.Run();  // glyphs into the atlas once
    for (auto _ : state) frame.Run();
    frame.Count(state);
}
BENCHMARK(BM_GuiFrame150)->Unit(benchmark::kMicrosecond);

// The same frame with every label's text new each frame (a counter ticking
// in each): the cost of laying out text that no cache has seen.
void BM_GuiFrame150FreshText(benchmark::State& state) {
    Frame150 frame;
    frame.Run();
    int tick = 0;
    char digits[16];
    for (auto _ : state) {
        ++tick;
        for (int i = 0; i < 150; ++i) {
            std::string& label = frame.screen.labels[std::size_t(i)];
            label.assign(Words[i % 10]);
            label += ' ';
            label.append(digits, std::to_chars(digits, digits + sizeof digits, tick * 1000 + i).ptr);
        }
        frame.Run();
    }
    frame.Count(state);
}
BENCHMARK(BM_GuiFrame150FreshText)->Unit(benchmark::kMicrosecond);

// The vertex build alone, from the recorded list of the static frame.
void BM_GuiVertices150(benchmark::State& state) {
    Frame150 frame;
    frame.Run();
    for (auto _ : state) {
        BuildGuiVertices(GuiLayer::drawList(), frame.vertices);
        benchmark::DoNotOptimize(frame.vertices.quads.data());
    }
    frame.Count(state);
}
BENCHMARK(BM_GuiVertices150)->Unit(benchmark::kMicrosecond);

// Cutting material rects to their clips, as planning and drawing a material
// quad do: one wholly inside, one cut by an upright clip, one by a turned one.
void BM_GuiMaterialClip(benchmark::State& state) {
    GuiDrawCommand commands[3];
    for (GuiDrawCommand& c : commands) {
        c.kind = GuiDrawCommand::Kind::Material;
        c.rect = Rect(100, 200, 300, 300);
        c.clip = Rect(0, 0, 540, 960);
    }
    commands[1].clip = Rect(50, 350, 540, 100);
    const float k = 0.70710678f;  // a 45-degree clip frame about the rect's centre
    commands[2].clipFromScreen = {k, -k, k, k, -250 * k - 350 * k + 250, 250 * k - 350 * k + 350};
    commands[2].clip = Rect(150, 250, 200, 200);
    GuiClippedRect shown;
    int corners = 0;
    for (auto _ : state) {
        for (const GuiDrawCommand& c : commands) {
            ClipGuiMaterialRect(c, shown);
            corners += shown.count;
        }
        benchmark::DoNotOptimize(corners);
    }
    state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(BM_GuiMaterialClip);

// Drawing the recorded frame with the GLES 3 backend into a hidden window
// (Mesa's software rasteriser here), finished with glFinish.
void BM_GuiRender150(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const int w = 1080, h = 2400;
    HeadlessGlContext context(w, h);
    if (!context.ok()) {
        state.SkipWithError("no GLES 3 context");
        return;
    }
    const char* assets = std::getenv("VESTREL_ASSETS");
    Resources::SetRoots({assets ? assets : VESTREL_BENCH_ASSETS});
    auto backend = GlesBackend::Create();
    if (!backend) {
        state.SkipWithError("no GLES 3 backend");
        return;
    }
    backend->SetScreenSize(w, h);
    GuiLayer::SetScreenSize(w, h);
    Screen150 screen;
    std::vector<Event> none;
    GuiLayer::RunFrame(none, [&] { screen.OnGUI(); });
    for (auto _ : state) {
        backend->DrawGui(GuiLayer::drawList());
        glFinish();
    }
    state.counters["drawCalls"] = backend->lastGuiStats().drawCalls;
}
BENCHMARK(BM_GuiRender150)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
