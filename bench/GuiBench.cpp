#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GUIPass.h"
#include "engine/gui/GUISkin.h"
#include "engine/gui/GuiDraw.h"
#include "engine/gui/GuiRenderer.h"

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

// Drawing the recorded frame with the GLES 3 renderer into an offscreen
// framebuffer (Mesa's software rasteriser here), finished with glFinish.
void BM_GuiRender150(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no SDL video");
        return;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    const int w = 1080, h = 2400;
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        state.SkipWithError("no GLES 3 context");
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
        return;
    }
    {
        GLuint fbo = 0, colour = 0;
        glGenFramebuffers(1, &fbo);
        glGenRenderbuffers(1, &colour);
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        GUIPass::SetScreenSize(w, h);
        Screen150 screen;
        std::vector<Event> none;
        GUIPass::RunFrame(none, [&] { screen.OnGUI(); });
        GuiRenderer renderer;
        if (renderer.Init()) {
            for (auto _ : state) {
                renderer.Render(GUIPass::drawList(), GuiDraw::atlas(), w, h);
                glFinish();
            }
            state.counters["drawCalls"] = renderer.lastDrawCalls();
        } else {
            state.SkipWithError("GUI program did not build");
        }
        renderer.Release();
        glDeleteFramebuffers(1, &fbo);
        glDeleteRenderbuffers(1, &colour);
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
}
BENCHMARK(BM_GuiRender150)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
