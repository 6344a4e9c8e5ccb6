/*
 * Runs the home screen on a headless director and checks who is featured, how the camera frames
 * them, when the dock takes a press and how a slot assignment reaches the saved squad. The tests
 * write the director's state directly or feed mouse input, then run a frame before reading what
 * depends on it. Plain queries such as HomeDockShown and HomeFeaturedPerformer are read at once,
 * with no frame between.
 */
#include <gtest/gtest.h>

#include "screens/RewardVisuals.h"
#include "director/test/DirectorRig.h"
#include "engine/render/GuiDrawList.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "performers/RunnerView.h"
#include "rules/RunnerCatalog.h"
#include "screens/HomeChannels.h"

using namespace vestrel;

namespace {

// SetUp starts the engine for each test and TearDown clears the scene, so objects a test adds,
// such as the wall, do not reach the next one. Console logging is off only while a test runs.
class HomeStage : public ::testing::Test {
protected:
    void SetUp() override {
        test::StartEngine();
        Log::SetConsoleEnabled(false);
    }
    void TearDown() override {
        Scene::Clear();
        Log::SetConsoleEnabled(true);
    }
    // Starts the engine again at the size the test asks for, and does so before the director is
    // created. The squad is set before ReturnHome so the stage is built for it, and one frame runs
    // before the caller reads anything.
    FixedCourseDemo* Home(int members, int width = 780, int height = 1688) {
        test::StartEngine(true, width, height);
        FixedCourseDemo* d = test::CreateDirector();
        d->squad = SquadLineup::Default(members);
        d->ReturnHome();
        test::Frame();
        return d;
    }
};

TEST_F(HomeStage, APressOnTheDockBetweenItsCellsNeverReachesTheStage) {
    FixedCourseDemo* d = Home(3);
    ASSERT_TRUE(d->homeDock.HomeDockShown());
    float s = FixedCourseDemo::GuiScale();
    // The dock is laid out in GUI units and the input is fed in screen pixels, so every point
    // below is multiplied by the scale.
    HomeDockLayout dock = LayOutHomeDock(GuiKit::NativeSafeRect(s));
    // The gap between the first two cells, then the open stage beside the dock.
    Vector2 gap = Vector2(dock.Cell(0).center().x, dock.Cell(0).yMax() + 2.5f) * s;
    Input::FeedMouseButton(0, true, gap);
    test::Frame();
    EXPECT_FALSE(d->homeStage.state.homePressing);
    Input::FeedMouseButton(0, false, gap);
    test::Frame();
    Vector2 stage = Vector2(dock.dock.x - 40, dock.dock.center().y) * s;
    Input::FeedMouseButton(0, true, stage);
    test::Frame();
    // The same kind of press does arm the stage out here, which shows that the dock stopped the
    // first one and not dead input.
    EXPECT_TRUE(d->homeStage.state.homePressing);
    Input::FeedMouseButton(0, false, stage);
    test::Frame();

    // Any panel of the lobby hides the dock.
    d->overlays.audioSettingsOpen = true;
    EXPECT_FALSE(d->homeDock.HomeDockShown());
    d->overlays.audioSettingsOpen = false;
    // The dock also needs the fandom record, even with every panel closed.
    d->cheerFandom.reset();
    EXPECT_FALSE(d->homeDock.HomeDockShown());
}

TEST_F(HomeStage, ADockCellShowsItsRimAndDotOnlyWhenHighlighted) {
    FixedCourseDemo* d = Home(1);
    const Color accent(0.86f, 0.54f, 1, 1), dot = RewardVisuals::XpGold;
    for (bool highlight : {false, true}) {
        std::vector<Event> none;
        // The cell is drawn alone in a GUI pass without events, so the draw list holds nothing but
        // its own commands.
        GuiLayer::RunFrame(none, [&] {
            d->homeDock.DrawHomeDockCell({100, 300, 98, 32}, "Audition 0", HudIcon::Star, accent, highlight, dot);
        });
        std::vector<Color> fills, rims;
        for (const GuiDrawCommand& c : GuiLayer::drawList().commands()) {
            // Text and textured quads such as the icon are skipped. Of the plain quads, those with
            // a border are rims and the rest are fills.
            if (c.kind != GuiDrawCommand::Kind::Quad || c.texture) continue;
            (c.borders.x > 0 ? rims : fills).push_back(c.color);
        }
        if (!highlight) {
            ASSERT_EQ(fills.size(), 1u);
            EXPECT_NEAR(fills[0].b, 0.19f, 1e-4) << "the dark idle fill";
            EXPECT_NEAR(fills[0].a, 0.65f, 1e-4);
            EXPECT_TRUE(rims.empty());
        } else {
            ASSERT_EQ(fills.size(), 2u) << "the accent fill and the dot";
            EXPECT_NEAR(fills[0].a, 0.16f, 1e-4);
            EXPECT_EQ(fills[1], dot);
            ASSERT_EQ(rims.size(), 1u);
            EXPECT_NEAR(rims[0].a, 0.6f, 1e-4);
        }
    }
}

TEST_F(HomeStage, FeaturedIdolFollowsTheSpotPreviewThenTheHubThenTheChannels) {
    FixedCourseDemo* d = Home(3);
    d->homeStage.state.homeChannelIndex = 2;
    EXPECT_EQ(d->HomeFeaturedPerformer(), d->squad.PerformerAt(2));
    d->overlays.squadPanelOpen = true;
    // The squad has three members, so 7 becomes index 2.
    d->homeStage.state.homeShowcaseSlot = 7;  // clamped into the squad
    EXPECT_EQ(d->HomeFeaturedPerformer(), d->squad.PerformerAt(2));
    d->overlays.spotPickerOpen = true;
    d->spotPicker.state.spotPickWho = 4;
    EXPECT_EQ(d->HomeFeaturedPerformer(), d->squad.PerformerAt(2)) << "the picker counts only while previewing";
    d->overlays.spotPreviewing = true;
    EXPECT_EQ(d->HomeFeaturedPerformer(), 4);
}

TEST_F(HomeStage, CentreIdolIsTheMiddleSlotOrTheFirstMember) {
    FixedCourseDemo* d = Home(1);
    // The first three numbers go into slots 0 to 2, with -1 leaving a slot empty. {3, 1, 2} gives
    // the middle idol 1, {3, -1, 2} falls back to the first member 3, and an empty squad gives
    // idol 0.
    struct Case {
        int a, b, c, want;
    } cases[] = {{-1, -1, -1, 0}, {3, 1, 2, 1}, {3, -1, 2, 3}, {-1, -1, 2, 2}};
    for (const Case& k : cases) {
        d->squad = SquadLineup();
        if (k.a >= 0) d->squad.Assign(0, k.a);
        if (k.b >= 0) d->squad.Assign(1, k.b);
        if (k.c >= 0) d->squad.Assign(2, k.c);
        EXPECT_EQ(d->CurrentHomePerformerIndex(), k.want) << k.a << " " << k.b << " " << k.c;
    }
}

TEST_F(HomeStage, AssigningASlotSavesTheSquadAndFeaturesTheNewIdol) {
    ASSERT_GE(RunnerCatalog::Count(), 4);
    FixedCourseDemo* d = Home(2);
    // Finds the first catalogue idol outside the squad; SlotOf is negative for those.
    int newcomer = -1;
    for (int i = 0; i < RunnerCatalog::Count() && newcomer < 0; ++i)
        if (d->squad.SlotOf(i) < 0) newcomer = i;
    ASSERT_GE(newcomer, 0);
    int open = 0;
    while (open < SquadLineup::Slots && d->squad.Item(open) >= 0) ++open;
    ASSERT_LT(open, SquadLineup::Slots);
    d->idolHub.state.editingSlot = open;
    d->AssignHomeSlot(open, newcomer);
    EXPECT_EQ(d->squad.Item(open), newcomer);
    EXPECT_EQ(d->idolHub.state.editingSlot, -1);
    EXPECT_TRUE(PlayerPrefs::HasKey(FixedCourseDemo::LineupKey));
    // The showcase index counts members while Item counts slots, so the idol is looked up through
    // PerformerAt here.
    EXPECT_EQ(d->squad.PerformerAt(d->homeStage.state.homeShowcaseSlot), newcomer);
    // Without saved channels the squad is the channel list, so the newcomer's channel is chosen.
    EXPECT_EQ(d->HomeFeaturedPerformer(), newcomer);
    ASSERT_TRUE(d->views[newcomer]);
    EXPECT_TRUE(d->views[newcomer]->IsActive());

    // Emptying it falls back to the squad's focus.
    d->AssignHomeSlot(open, -1);
    EXPECT_EQ(d->squad.Count(), 2);
    // Two members are left, so the focus is held to index 0 or 1.
    EXPECT_EQ(d->homeStage.state.homeShowcaseSlot, std::clamp(d->squad.FocusIndex(), 0, 1));

    // Away from home the squad is not touched.
    d->IsHome = false;
    d->AssignHomeSlot(open, newcomer);
    EXPECT_EQ(d->squad.Item(open), -1);
}

// Gives the viewport position of a point one unit above the performer's root. Its x runs from 0 at
// the left edge to 1 at the right.
Vector3 Seen(FixedCourseDemo* d, int performer) {
    RunnerView* view = d->views[performer].get();
    return d->followCamera->WorldToViewportPoint(view->Root()->position() + Vector3(0, 1, 0));
}

TEST_F(HomeStage, TheIdolStandsMidScreenAtHomeAndLeftOfTheHubsPanel) {
    FixedCourseDemo* d = Home(3, 1688, 780);
    int idol = d->squad.PerformerAt(0);
    test::Frame();
    float home = Seen(d, idol).x;
    EXPECT_NEAR(home, 0.5f, 0.08f) << "between the buttons on the home screen";
    d->overlays.squadPanelOpen = true;
    d->idolHub.state.idolHubTab = FixedCourseDemo::IdolHubTab::Profile;
    d->idolHub.state.idolHubPerformer = idol;
    test::Frame();
    // The hub's panel holds the right half: she stands in the room it leaves.
    EXPECT_LT(Seen(d, idol).x, home) << "further left beside the hub";
    EXPECT_GT(Seen(d, idol).x, 0.1f);
    EXPECT_FLOAT_EQ(d->followCamera->fieldOfView, 32);  // the single-idol hub is no squad frame
}

TEST_F(HomeStage, APairOnTheSquadTabIsFramedLeaningTowardsTheFeaturedOne) {
    FixedCourseDemo* d = Home(2);
    d->overlays.squadPanelOpen = true;
    // Index 0 is set as the featured member before the stage is posed, as the lean below starts
    // from that one.
    d->homeStage.state.homeShowcaseSlot = 0;
    d->homeStage.SelectHomeChannel(0);  // poses the pair side by side
    test::Frame();
    Vector3 featured = d->views[d->squad.PerformerAt(0)]->Root()->position();
    Vector3 other = d->views[d->squad.PerformerAt(1)]->Root()->position();
    // If the two stood on one spot, any lean would give the same aim and the checks below would
    // prove nothing.
    ASSERT_GT((featured - other).magnitude(), 0.5f);
    // The aim lies 35% of the way to the other idol: with the featured one at x 0 and the other at
    // x 1, it is 0.35.
    Vector3 want = Vector3::Lerp(featured, other, 0.35f);
    // In portrait the aim only rises and drops, so its ground point is the lean.
    EXPECT_NEAR(d->camera.state.focus.x, want.x, 1e-3);
    EXPECT_NEAR(d->camera.state.focus.z, want.z, 1e-3);
}

TEST_F(HomeStage, SceneryBetweenTheIdolAndTheCameraPullsTheCameraIn) {
    FixedCourseDemo* d = Home(1);
    Transform* cam = d->followCamera->transform();
    // The unblocked distance from the aim point to the camera is the measure for the pulled one.
    float open = (cam->position() - d->camera.state.focus).magnitude();
    // A wall halfway along the line of sight.
    GameObject* wall = GameObject::Create("wall");
    wall->transform()->SetPosition(d->camera.state.focus + (cam->position() - d->camera.state.focus) * 0.5f);
    wall->AddComponent<BoxCollider>()->SetSize({0.6f, 0.6f, 0.6f});
    test::Frame();
    float pulled = (cam->position() - d->camera.state.focus).magnitude();
    // With an open distance of 4 the wall's centre is 2 away, so the camera has to end up closer
    // than 2.4, yet never nearer than 0.6.
    EXPECT_LT(pulled, 0.6f * open);
    EXPECT_GE(pulled, 0.6f);
}

TEST_F(HomeStage, TheFeaturedIdolBlinksOnceEveryTenSeconds) {
    FixedCourseDemo* d = Home(1);
    int idol = d->squad.PerformerAt(0);
    ASSERT_EQ(d->homeStage.state.blinkingPerformer, idol);
    // A negative entry marks a lid without a blink shape, so this stops at the first usable one.
    std::size_t lid = 0;
    while (lid < d->homeStage.state.homeLids.size() && d->homeStage.state.homeLids[lid] < 0) ++lid;
    if (lid == d->homeStage.state.homeLids.size()) GTEST_SKIP() << "this idol's model has no blink shape";
    // Sets the home clock by hand and poses the stage directly, so the weight belongs to exactly
    // that moment.
    auto weightAt = [&](float clock) {
        d->homeStage.state.homeTime = clock;
        d->FrameHome();
        return d->homeStage.state.homeSkin[lid]->GetBlendShapeWeight(d->homeStage.state.homeLids[lid]);
    };
    // The model's own resting weight need not be zero, so the open eye is compared with it. The
    // lid is at rest at 1 and 6 seconds and nearly shut at 4.17.
    float rest = d->homeStage.state.restLids[lid];
    EXPECT_NEAR(weightAt(1), rest, 1e-3);
    EXPECT_GT(weightAt(4.17f), 90);
    EXPECT_NEAR(weightAt(6), rest, 1e-3);
}

}  // namespace
