#pragma once
#include <string>
#include <vector>

#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "performers/HomeReaction.h"

namespace vestrel {

struct DirectorContext;
class GwangalliCourse;
class HomeSpotBook;
class HomeSpotPicker;
class IdolHub;
class RunCamera;
class RunnerView;
class SkinnedMeshRenderer;
class SplashStory;

// The home stage: the featured idol (or, with the idol hub open, the squad)
// posed at its home spot with the spot's scenery behind, breathing, blinking
// and answering a tap; the camera that frames it and the orbit a drag gives;
// and the channels a flick or the edge chevrons step through. The lobby's
// chrome over it is the director's.
class HomeStage {
public:
    struct State {
        int homeChannelIndex = 0;
        float homeTime = 0;      // breathing clock, wraps every 10 s
        float homeLiveTime = 0;  // idle clock, never wraps
        HomeReaction homeReaction = HomeReaction::None;
        float homeReactionAt = 0;
        int homeReactionTurn = 0;
        bool homePressing = false;
        Vector2 homePressPosition;
        float homePressAt = 0;
        bool homeOrbiting = false;
        float homeOrbitYaw = 0, homeOrbitPitch = 0;
        std::vector<int> homeChannels;
        bool homeChannelsLoaded = false;
        std::vector<int> channelScratch;
        float homeChannelAt = -10;
        int homeShowcaseSlot = 0;
        // The featured idol's blink shapes, cached while it stays the same view.
        int blinkingPerformer = -1;
        RunnerView* blinkingView = nullptr;
        std::vector<SkinnedMeshRenderer*> homeSkin;
        std::vector<int> homeLids;
        std::vector<float> restLids;
        // Id of the course whose scenery stands behind the home stage; empty when none was shown yet.
        std::string homeShownCourse;
    };
    State state;

    HomeStage(DirectorContext& ctx, RunCamera& camera, HomeSpotBook& homeSpotBook, const HomeSpotPicker& spotPicker,
              IdolHub& idolHub, const SplashStory& story)
        : ctx(ctx), camera(camera), homeSpotBook(homeSpotBook), spotPicker(spotPicker), idolHub(idolHub),
          story(story) {}

    void PoseHomeParty();
    void PoseAtHomeSpot(RunnerView& view, float lane, const GwangalliCourse& course, float distance);
    void ShowHomeScenery(const GwangalliCourse& course);
    void CacheHomeLids(int performer);
    void BlinkHomeIdol();
    float PullHomeCameraIn(Vector3 target, Vector3 direction, float distance) const;
    bool HomeSceneOpen() const;
    void OrbitHome(float deltaX, float deltaY);
    void ResetHomeOrbit();
    void FrameHome();
    void HandleHomePointer();
    void TapHomeIdol(Vector2 pointer);
    void LoadHomeChannels();
    void SetHomeChannels(const std::vector<int>& channels);
    const std::vector<int>& HomeChannelRoster();
    int HomeChannelCount();
    void SelectHomeChannel(int channel);
    void RestartHomeStage(int channel, bool flip);
    int HomeFeaturedPerformer() const;  // const: reads the channels as last loaded
    int HomeFeaturedIndex() const;
    int CurrentHomePerformerIndex() const;
    void AssignHomeSlot(int slot, int performer);
    void DrawChannelFlip(float width, float height);

private:
    DirectorContext& ctx;
    RunCamera& camera;
    HomeSpotBook& homeSpotBook;
    const HomeSpotPicker& spotPicker;
    IdolHub& idolHub;
    const SplashStory& story;
};

}  // namespace vestrel
