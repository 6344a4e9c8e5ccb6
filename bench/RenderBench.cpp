/*
 * Renders one fixed scene through two backends and reports the time and draw statistics of a frame
 * for each. Each benchmark installs its backend, builds the scene, times RenderFrame, reads the
 * statistics and then removes the scene and the backend, in that order. The backend, scene and
 * settings are global, so the builder resets them before it fills them. RatioReporter picks both
 * times out of the results and prints their ratio after the table, while main sets up asset roots
 * and screen size before any benchmark runs.
 */
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/QualitySettings.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/GlesBackend.h"
#include "engine/render/Graphics.h"
#include "engine/render/HeadlessGlContext.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/NullBackend.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"

using namespace vestrel;

// A street-sized frame: 250 renderers of a 1,000-triangle mesh over 20
// materials, one shadowing sun, fog. The same scene goes through the null
// backend (the pipeline's own CPU cost) and the GLES 3 one (plus the API
// calls and, on a software driver, the rasterising).
namespace {

// Shared by the headless context and Screen::SetSize, so that both agree on the size of the frame.
constexpr int Width = 256, Height = 144;

std::shared_ptr<Mesh> ThousandTriangles() {
    auto m = std::make_shared<Mesh>();
    const int cols = 25, rows = 20;  // 25 x 20 cells x 2 = 1,000 triangles
    std::vector<Vector3> v;
    // The bounds are inclusive because 25 x 20 cells need 26 x 21 = 546 vertices.
    for (int y = 0; y <= rows; ++y)
        for (int x = 0; x <= cols; ++x) {
            float fx = x / float(cols) - 0.5f, fy = y / float(rows) - 0.5f;
            // The shallow waves, at most 0.1 high, give the normals some variation; a flat sheet
            // would have a single one.
            v.push_back({fx, fy, 0.1f * std::sin(fx * 9) * std::cos(fy * 7)});
        }
    std::vector<int> t;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) {
            // A row holds cols + 1 = 26 vertices, so i + cols + 1 is the vertex one row up. Cell
            // (0, 0) gives triangles (0, 26, 1) and (1, 26, 27).
            int i = y * (cols + 1) + x;
            t.insert(t.end(), {i, i + cols + 1, i + 1, i + 1, i + cols + 1, i + cols + 2});
        }
    m->SetVertices(v);
    m->SetTriangles(t);
    // Comes last because the normals are derived from both the positions and the triangles.
    m->RecalculateNormals();
    return m;
}

void BuildScene() {
    Scene::Clear();
    // Both settings objects outlive a benchmark, so they are reset before the changes below;
    // otherwise one run could inherit values from another.
    RenderSettings::Reset();
    RenderSettings::Current().fog = true;
    QualitySettings::Reset();
    QualitySettings::Current().shadowDistance = 40;
    QualitySettings::Current().mainLightShadowResolution = 1024;
    GameObject* cam = GameObject::Create("Camera");
    cam->transform()->SetPosition({0, 6, -14});
    cam->transform()->SetRotation(Quaternion::Euler(20, 0, 0));
    auto* camera = cam->AddComponent<Camera>();
    camera->clearFlags = CameraClearFlags::SolidColor;
    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->SetRotation(Quaternion::Euler(45, 200, 0));
    sun->AddComponent<Light>()->shadows = LightShadows::Soft;

    auto mesh = ThousandTriangles();
    std::vector<std::shared_ptr<Material>> mats;
    for (int i = 0; i < 20; ++i) {
        auto m = std::make_shared<Material>(Shader::Find("lit"));
        m->name = "m" + std::to_string(i);
        // The ramp stays inside 0 to 1 for all 20 materials: i = 19 gives red 0.87 and blue 0.23.
        m->SetColor("_BaseColor", Color(0.3f + 0.03f * i, 0.5f, 0.8f - 0.03f * i));
        mats.push_back(m);
    }
    for (int i = 0; i < 250; ++i) {
        GameObject* go = GameObject::Create("Piece");
        // Lays the pieces out in 10 rows of 25, each row 2 units further back and 0.2 higher.
        // Piece 27 is column 2 of row 1 and lands at (-10, 0.7, 2).
        go->transform()->SetPosition({float(i % 25) - 12.0f, 0.5f + float(i / 25) * 0.2f, float(i / 25) * 2.0f});
        go->AddComponent<MeshFilter>()->sharedMesh = mesh;
        // Neighbouring pieces get different materials, so creation order is the worst order for
        // material switches. Each material ends up on 12 or 13 pieces.
        go->AddComponent<MeshRenderer>()->SetSharedMaterial(mats[static_cast<size_t>(i % 20)]);
    }
}

void Report(benchmark::State& state) {
    // Covers the last frame rendered, not a sum over iterations. Call it while the backend is
    // still installed, since the statistics are read from it.
    const FrameStats& s = Graphics::backend()->lastFrameStats();
    state.counters["draws"] = s.drawCalls;
    state.counters["triangles"] = s.triangles;
    state.counters["materialSwitches"] = s.materialSwitches;
    state.counters["shaderSwitches"] = s.shaderSwitches;
    state.counters["shadowDraws"] = s.shadowCasterDraws;
    state.SetLabel("ms per frame");
}

// The console table plus one line comparing the two backends.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs) {
            // A skipped benchmark has no usable time; its field stays 0 and Finalize leaves out
            // the comparison.
            if (r.error_occurred) continue;
            // The match is on the function's name as text, so renaming a benchmark means changing
            // the string here too. The value is in the unit the benchmark was registered with,
            // milliseconds for both.
            if (r.run_name.function_name == "BM_Frame_Null") nullMs = r.GetAdjustedRealTime();
            if (r.run_name.function_name == "BM_Frame_Gles") glesMs = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        // Both times must be present, which also rules out a division by zero. Times of 0.5 ms and
        // 10 ms print a factor of 20.
        if (nullMs > 0 && glesMs > 0)
            std::printf("Frame of 250 draws: null %.3f ms, GLES 3 %.3f ms (%.0f x the null backend)\n", nullMs,
                        glesMs, glesMs / nullMs);
    }

private:
    double nullMs = 0, glesMs = 0;
};

void BM_Frame_Null(benchmark::State& state) {
    Graphics::SetBackend(std::make_unique<NullBackend>());
    BuildScene();
    for (auto _ : state) RenderSystem::RenderFrame();
    Report(state);
    Scene::Clear();
    Graphics::SetBackend(nullptr);
}

void BM_Frame_Gles(benchmark::State& state) {
    // Declared in this scope so that it lives until the function returns, after
    // SetBackend(nullptr) has let go of the backend that needs it.
    HeadlessGlContext context(Width, Height);
    std::unique_ptr<GlesBackend> backend = context.ok() ? GlesBackend::Create() : nullptr;
    if (!backend) {
        state.SkipWithError(("no GLES 3 context: " + context.error()).c_str());
        // After SkipWithError this loop runs no iterations; it only completes the benchmark's
        // expected sequence.
        for (auto _ : state) {}
        return;
    }
    Graphics::SetBackend(std::move(backend));
    BuildScene();
    RenderSystem::RenderFrame();  // shaders compile, meshes upload
    glFinish();
    for (auto _ : state) {
        RenderSystem::RenderFrame();
        glFinish();  // the frame is only done when the GPU (here the CPU rasteriser) is
    }
    Report(state);
    Scene::Clear();
    Graphics::SetBackend(nullptr);
}

}  // namespace

// Wall time is used for both because CPU time counts only the main thread by default and would
// miss work a driver does on others.
BENCHMARK(BM_Frame_Null)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Frame_Gles)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    const char* assets = std::getenv("VESTREL_ASSETS");
    // The environment variable wins over the path compiled into the program. The roots must be set
    // before the benchmarks run, as the scene looks up its shader by name.
    Resources::SetRoots({assets ? assets : VESTREL_BENCH_ASSETS});
    Screen::SetSize(Width, Height);
    Log::SetConsoleLevel(LogLevel::Warning);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;  // no colour codes: the figures go into notes
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
