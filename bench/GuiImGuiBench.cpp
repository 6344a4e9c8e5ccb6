// Our GUI against Dear ImGui on the same screen: 75 labels and 75 buttons
// with a glass rect and a rim, the same strings, faces and pixel size, the
// same pointer. Ours runs its passes (layout, pointer, layout, repaint) to a
// draw list; ImGui runs NewFrame to Render, which gives its draw lists
// with their vertices. Neither touches a GPU. The ratios (ours / ImGui),
// from frames run in turn, are printed at the end of the run.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <utility>
#include <string>
#include <vector>

#include "bench/GuiScreen150.h"
#include "engine/core/Resources.h"
#include "engine/gui/Font.h"
#include "engine/gui/FontFace.h"

using namespace vestrel;
using namespace vestrel::bench;

namespace {

constexpr float Scale = 2.769f;  // the screen's GUI matrix
constexpr int Width = 1080, Height = 2400;

// ImGui with our Korean regular and bold faces at our pixel size, over the
// characters the screen shows (its atlas is built once).
struct ImGuiScreen150 {
    std::vector<std::string>& labels;
    ImGuiContext* context = nullptr;
    ImFont* regular = nullptr;
    ImFont* bold = nullptr;
    ImVector<ImWchar> ranges;
    int clicks = 0;

    explicit ImGuiScreen150(std::vector<std::string>& shown) : labels(shown) {
        context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.LogFilename = nullptr;
        io.DisplaySize = ImVec2(float(Width), float(Height));
        io.DeltaTime = 1.0f / 60.0f;
        ImFontGlyphRangesBuilder builder;
        for (const char* word : Words) builder.AddText(word);
        builder.AddText(" 0123456789");
        builder.BuildRanges(&ranges);
        float pixels = float(int(13 * Scale + 0.5f));
        regular = AddFace(Font::Default().face(0), pixels);
        bold = AddFace(BoldFace(), pixels);
        unsigned char* pixelsOut = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsAlpha8(&pixelsOut, &w, &h);
        io.Fonts->SetTexID(ImTextureID(1));

        ImGuiStyle& style = ImGui::GetStyle();
        style.FrameRounding = 7 * Scale;
        style.FrameBorderSize = 1.2f * Scale;
        style.FramePadding = ImVec2(0, 0);
        style.WindowPadding = ImVec2(0, 0);
        style.WindowBorderSize = 0;
        style.Colors[ImGuiCol_Text] = ImVec4(1, 1, 1, 1);
        for (ImGuiCol c : {ImGuiCol_Button, ImGuiCol_ButtonHovered, ImGuiCol_ButtonActive})
            style.Colors[c] = ImVec4(0.05f, 0.08f, 0.14f, 0.4f);
        style.Colors[ImGuiCol_Border] = ImVec4(1, 1, 1, 0.28f);
        style.Colors[ImGuiCol_BorderShadow] = ImVec4(0, 0, 0, 0);
    }
    ~ImGuiScreen150() { ImGui::DestroyContext(context); }

    static FontFace* BoldFace() {
        Font& font = Font::Default();
        GlyphRef ref = font.Resolve(U'무', true);
        return font.face(ref.face);
    }
    ImFont* AddFace(FontFace* face, float pixels) {
        ImFontConfig config;
        config.FontNo = face ? face->index() : 0;
        config.OversampleH = 1;
        config.OversampleV = 1;
        config.PixelSnapH = true;
        if (!face) return ImGui::GetIO().Fonts->AddFontDefault(&config);
        return ImGui::GetIO().Fonts->AddFontFromFileTTF(face->path().c_str(), pixels, &config, ranges.Data);
    }

    void Frame() {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2(300, 400);
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(io.DisplaySize);
        ImGui::Begin("screen", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoMove |
                         ImGuiWindowFlags_NoSavedSettings);
        for (int i = 0; i < 150; ++i) {
            ImVec2 at((8 + float(i % 3) * 126.0f) * Scale, (8 + float(i / 3) * 16.5f) * Scale);
            ImGui::SetCursorPos(at);
            const std::string& label = labels[std::size_t(i)];
            if (i % 2 == 0) {
                ImGui::PushFont(regular);
                ImGui::TextUnformatted(label.data(), label.data() + label.size());
            } else {
                ImGui::PushFont(bold);
                if (ImGui::Button(label.c_str(), ImVec2(120 * Scale, 15 * Scale))) ++clicks;
            }
            ImGui::PopFont();
        }
        ImGui::End();
        ImGui::Render();
        benchmark::DoNotOptimize(ImGui::GetDrawData()->TotalVtxCount);
    }
    void Count(benchmark::State& state) {
        ImDrawData* data = ImGui::GetDrawData();
        state.counters["vertices"] = data->TotalVtxCount;
        state.counters["indices"] = data->TotalIdxCount;
    }
};

// Static text, our passes only.
void BM_Ours_Static(benchmark::State& state) { RunFrames(state, false, false); }
BENCHMARK(BM_Ours_Static)->Unit(benchmark::kMicrosecond);

// Static text, our passes with the batches planned and the vertices built.
void BM_Ours_WithVertices(benchmark::State& state) { RunFrames(state, false); }
BENCHMARK(BM_Ours_WithVertices)->Unit(benchmark::kMicrosecond);

// Every label new each frame, with the vertices built.
void BM_Ours_FreshText(benchmark::State& state) { RunFrames(state, true); }
BENCHMARK(BM_Ours_FreshText)->Unit(benchmark::kMicrosecond);

// ImGui's frame over the same strings, static or new each frame.
void ImGuiFrames(benchmark::State& state, bool freshText) {
    Screen150 strings;
    ImGuiScreen150 screen(strings.labels);
    screen.Frame();
    int tick = 0;
    for (auto _ : state) {
        if (freshText) TickLabels(strings.labels, ++tick);
        screen.Frame();
    }
    screen.Count(state);
}
void BM_ImGui_Static(benchmark::State& state) { ImGuiFrames(state, false); }
BENCHMARK(BM_ImGui_Static)->Unit(benchmark::kMicrosecond);
void BM_ImGui_FreshText(benchmark::State& state) { ImGuiFrames(state, true); }
BENCHMARK(BM_ImGui_FreshText)->Unit(benchmark::kMicrosecond);

double ThreadMicroseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) * 1e-3;
}

// Ours and ImGui a frame each in turn, each timed on the thread's CPU clock,
// so that a busy machine slows both alike: the ratio is the point. ImGui's
// frame always ends with its vertices, so it stands against both of our
// static variants.
void Interleaved(benchmark::State& state, bool freshText, bool withVertices) {
    Frame150 ours;
    ours.Run();
    Screen150 strings;
    ImGuiScreen150 theirs(strings.labels);
    theirs.Frame();
    double oursTime = 0, theirsTime = 0;
    int tick = 0;
    for (auto _ : state) {
        if (freshText) {
            TickLabels(ours.screen.labels, ++tick);
            TickLabels(strings.labels, tick);
        }
        double t0 = ThreadMicroseconds();
        if (withVertices) ours.Run();
        else ours.RunGui();
        double t1 = ThreadMicroseconds();
        theirs.Frame();
        double t2 = ThreadMicroseconds();
        oursTime += t1 - t0;
        theirsTime += t2 - t1;
    }
    double frames = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["oursUs"] = oursTime / frames;
    state.counters["imguiUs"] = theirsTime / frames;
    state.counters["ratio"] = theirsTime > 0 ? oursTime / theirsTime : 0;
}
void BM_Ratio_StaticText(benchmark::State& state) { Interleaved(state, false, false); }
BENCHMARK(BM_Ratio_StaticText)->Unit(benchmark::kMicrosecond);
void BM_Ratio_FreshTextWithVertexBuild(benchmark::State& state) { Interleaved(state, true, true); }
BENCHMARK(BM_Ratio_FreshTextWithVertexBuild)->Unit(benchmark::kMicrosecond);
void BM_Ratio_WithVertices(benchmark::State& state) { Interleaved(state, false, true); }
BENCHMARK(BM_Ratio_WithVertices)->Unit(benchmark::kMicrosecond);

// The console table, then the three ratios (ours / ImGui) on lines of their own.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs) {
            if (r.error_occurred || (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median")) continue;
            auto ratio = r.counters.find("ratio");
            if (ratio != r.counters.end()) ratios.emplace_back(r.run_name.function_name, ratio->second.value);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const auto& [name, ratio] : ratios)
            std::printf("GUI frame / Dear ImGui %s, %s: %.2f\n", IMGUI_VERSION, name.c_str() + 9, ratio);
    }

private:
    std::vector<std::pair<std::string, double>> ratios;
};

}  // namespace

int main(int argc, char** argv) {
    Resources::SetRoots({VESTREL_BENCH_ASSETS});
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
