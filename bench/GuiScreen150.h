#pragma once
// The 150-control screen the GUI benchmarks draw, shared by the frame
// benchmarks of our GUI and the comparison with Dear ImGui.
#include <benchmark/benchmark.h>

#include <charconv>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GuiLayer.h"
#include "engine/render/NullBackend.h"

namespace vestrel::bench {

inline const char* Words[] = {"무대", "Stage", "ステージ", "舞台", "응원봉", "Cheer", "アルバム", "专辑", "Gear", "보석"};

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
    // The GUI's passes alone: layout and repaint recording the draw list.
    void RunGui() {
        events = input;
        GuiLayer::RunFrame(events, onGUI);
    }
    void Run() {
        RunGui();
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

// Every label's text new for the frame (a counter ticking in each), as a
// screen of counters shows it: text no cache has seen.
inline void TickLabels(std::vector<std::string>& labels, int tick) {
    char digits[16];
    for (int i = 0; i < int(labels.size()); ++i) {
        std::string& label = labels[std::size_t(i)];
        label.assign(Words[i % 10]);
        label += ' ';
        label.append(digits, std::to_chars(digits, digits + sizeof digits, tick * 1000 + i).ptr);
    }
}

// The frame run over and over, on the static screen or with its labels new
// each frame; without the vertices, the GUI's passes alone.
inline void RunFrames(benchmark::State& state, bool freshText, bool withVertices = true) {
    Frame150 frame;
    frame.Run();  // glyphs into the atlas once
    int tick = 0;
    for (auto _ : state) {
        if (freshText) TickLabels(frame.screen.labels, ++tick);
        if (withVertices) frame.Run();
        else frame.RunGui();
    }
    frame.Count(state);
}

}  // namespace vestrel::bench
