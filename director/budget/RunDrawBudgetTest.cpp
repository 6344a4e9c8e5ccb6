// Whole live runs, played frame by frame as the program plays them, with the
// generated art: no frame may need more than the draw budget (camera passes and
// shadow casters together). The null backend counts the same draws a screen
// would, so the count is exact and the same on every machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "director/test/DirectorRig.h"
#include "engine/render/Mesh.h"
#include "rules/GameLocale.h"

using namespace vestrel;

namespace {

constexpr int DrawBudget = 250;
constexpr double FrameTime = 1.0 / 30.0;

// The null backend, also tallying what each frame's draws were, so a frame
// over budget can say which meshes filled it.
class TallyingBackend : public NullBackend {
public:
    std::map<std::string, int> cameraDraws, shadowDraws;

    void BeginFrame() override {
        NullBackend::BeginFrame();
        cameraDraws.clear();
        shadowDraws.clear();
    }

protected:
    void DrawImpl(const DrawItem& item) override {
        NullBackend::DrawImpl(item);
        ++cameraDraws[item.mesh->name];
    }
    void DrawShadowCasterImpl(const DrawItem& item) override {
        NullBackend::DrawShadowCasterImpl(item);
        ++shadowDraws[item.mesh->name];
    }
};

std::string Largest(const std::map<std::string, int>& tally, int count) {
    std::vector<std::pair<int, std::string>> sorted;
    for (const auto& [name, n] : tally) sorted.push_back({n, name});
    std::sort(sorted.rbegin(), sorted.rend());
    std::string out;
    for (int i = 0; i < count && i < static_cast<int>(sorted.size()); ++i)
        out += (i ? ", " : "") + sorted[static_cast<size_t>(i)].second + " x" +
               std::to_string(sorted[static_cast<size_t>(i)].first);
    return out;
}

struct WorstFrame {
    int total = -1, camera = 0, shadow = 0, frame = 0;
    double seconds = 0, distance = 0;
    std::array<int, FrameLighting::MaxCascades> cascades{};
    std::string cameraMeshes, shadowMeshes;
    int framesOver = 0, frames = 0;
};

struct RunCase {
    const char* course;
    GraphicsTier tier;
    int runners;
};

void PrintTo(const RunCase& c, std::ostream* out);

std::string CaseName(const RunCase& c);
void PrintTo(const RunCase& c, std::ostream* out) { *out << CaseName(c); }

std::string CaseName(const RunCase& c) {
    std::string id = c.course;
    std::replace(id.begin(), id.end(), '-', '_');
    const char* tier = c.tier == GraphicsTier::Low ? "Low" : c.tier == GraphicsTier::High ? "High" : "Ultra";
    return id + "_" + tier + "_" + std::to_string(c.runners);
}

// Plays the course from the start to its end (or three minutes of play), and
// returns the frame with the most draws.
WorstFrame PlayWholeRun(const RunCase& c) {
    test::StartEngine(true, 1170, 2532);
    auto backend = std::make_unique<TallyingBackend>();
    TallyingBackend* tally = backend.get();
    Graphics::SetBackend(std::move(backend));
    RenderSystem::Install();
    Log::SetConsoleEnabled(false);
    FixedCourseDemo* director = test::CreateDirector();
    test::Frame(FrameTime);
    director->SetGraphicsTier(c.tier, false);
    WorstFrame worst;
    if (!test::BeginRunOn(*director, c.runners, c.course)) {
        ADD_FAILURE() << "no course " << c.course;
        return worst;
    }
    for (int frame = 1; frame <= 180 * 30 && director->IsLiveRun(); ++frame) {
        test::Frame(FrameTime);
        const FrameStats& stats = Graphics::backend()->lastFrameStats();
        int total = stats.drawCalls + stats.shadowCasterDraws;
        ++worst.frames;
        if (total > DrawBudget) ++worst.framesOver;
        if (total <= worst.total) continue;
        worst.total = total;
        worst.camera = stats.drawCalls;
        worst.shadow = stats.shadowCasterDraws;
        worst.cascades = stats.cascadeShadowDraws;
        worst.frame = frame;
        worst.seconds = director->run ? director->run->ElapsedSeconds() : 0;
        worst.distance = director->run ? director->run->LeadDistance() : 0;
        worst.cameraMeshes = Largest(tally->cameraDraws, 6);
        worst.shadowMeshes = Largest(tally->shadowDraws, 6);
    }
    EXPECT_FALSE(director->IsLiveRun()) << c.course << " did not end within three minutes of play";
    Scene::Clear();
    Graphics::SetBackend(std::make_unique<NullBackend>());
    return worst;
}

class RunDrawBudget : public testing::TestWithParam<RunCase> {};

TEST_P(RunDrawBudget, EveryFrameOfTheRunStaysWithinTheBudget) {
    const RunCase& c = GetParam();
    WorstFrame w = PlayWholeRun(c);
    char line[512];
    std::snprintf(line, sizeof line,
                  "%s: worst frame %d of %d (%.1f s, %.0f m): %d draws = %d camera + %d shadow "
                  "(cascades %d/%d/%d/%d); %d frames over %d",
                  CaseName(c).c_str(), w.frame, w.frames, w.seconds, w.distance, w.total, w.camera, w.shadow,
                  w.cascades[0], w.cascades[1], w.cascades[2], w.cascades[3], w.framesOver, DrawBudget);
    std::printf("%s\n  camera: %s\n  shadow: %s\n", line, w.cameraMeshes.c_str(), w.shadowMeshes.c_str());
    EXPECT_LE(w.total, DrawBudget) << "the worst frame, printed above";
}

// The scenic course, the first encounter course, the highest Busan level, the
// first and the highest Jongno course; each at the lowest, a middle and the
// top tier, alone and with a full squad.
std::vector<RunCase> Cases() {
    std::vector<RunCase> out;
    for (const char* course : {"02-03", "02-11", "07-17", "jn-01", "jn-03"})
        for (GraphicsTier tier : {GraphicsTier::Low, GraphicsTier::High, GraphicsTier::Ultra})
            for (int runners : {1, 3}) out.push_back({course, tier, runners});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Courses, RunDrawBudget, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<RunCase>& info) { return CaseName(info.param); });

}  // namespace
