#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Vector3.h"

namespace vestrel {

class GameObject;
class GwangalliCourse;
class Material;
class Runner;
class RunnerView;
class RunSession;
class Transform;
struct StageTrackInfo;

// The world of the runs, one object for the program's life. Until the coast
// builders arrive it lays a ground strip along each course's centreline and
// answers the director's questions as a world without props, actors or stage
// lights would.
class CoastalStreet {
public:
    CoastalStreet(Transform* root, std::shared_ptr<Material> surface);
    CoastalStreet(const CoastalStreet&) = delete;
    CoastalStreet& operator=(const CoastalStreet&) = delete;

    Transform* root = nullptr;
    std::shared_ptr<Material> surface;
    const StageTrackInfo* activeStageTrack = nullptr;
    int stageLightingLevel = 1;
    bool stageBiasOverrideActive = false;
    Color stageBiasColor{1, 1, 1, 1};

    // Switches the world to a course; a missing track means the course's own.
    void ShowCourse(const GwangalliCourse& course, const StageTrackInfo* stageTrack);
    void ShowHomeScenery(const GwangalliCourse& course);
    bool IsJongnoActive() const { return jongnoActive; }

    // Where course-bound actors hang: none while no district stands.
    Transform* ActiveEncounterStage(const GwangalliCourse* course) const;

    void SetStageLightingLevel(int level);
    void SetStageBiasColor(std::optional<Color> color);
    void UpdateStageFloorHalo(Vector3 at, float beat, float chorus, bool fullBurst, bool active);

    // Encounter actors and the bicycle: an empty world has none to place.
    void PrepareBicycle(const GwangalliCourse& course, const RunSession& run, RunnerView* view);
    void SampleBicycle(RunnerView* view);
    void ShowEncounters(const GwangalliCourse& course, const RunSession& run);
    void ShowCounter(const GwangalliCourse& course, const Runner& runner, RunnerView* view, int slot);
    std::optional<Vector3> CrossingPalm() const { return std::nullopt; }

    // The ground strip of a course, made on its first show; null before.
    GameObject* GroundOf(const std::string& courseId) const;

private:
    GameObject* BuildGround(const GwangalliCourse& course);

    bool jongnoActive = false;
    std::map<std::string, GameObject*, std::less<>> grounds;
};

}  // namespace vestrel
