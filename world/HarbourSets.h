#pragma once
#include <memory>
#include <vector>

#include "engine/core/Vector3.h"
#include "rules/CoursePose.h"

namespace vestrel {

class GwangalliCourse;
class PromenadeMesh;
class Transform;
class WorldFactories;

// The finish sets of the two harbour courses: the net loft (net trays as
// hurdles, drying frames, a workshop with packing bays, a shed and net drums)
// and the rescue steps (rescue boards on stands as hurdles, a board rack, a
// board stand and steps down to the beach). Everything stands in the frames
// of the course's own poses.
class HarbourSets {
public:
    HarbourSets(WorldFactories& world, Transform* district);

    // Builds one set under a new object named after the course's destination; returns its root.
    Transform* BuildHarbourStage(const GwangalliCourse& course, bool net);
    void BuildNetWorkshop(Transform* parent, const CoursePose& yard);

    // Where the set's own hurdles stand: the rail station and any second one.
    static std::vector<float> HurdleStations(const GwangalliCourse& course);
    // A board turned with the pose: width along its local x, length along its local z.
    static void Plank(PromenadeMesh& mesh, const CoursePose& pose, Vector3 local, Vector3 size, float bevel = 0.012f);
    static void Beam(PromenadeMesh& mesh, const CoursePose& pose, Vector3 a, Vector3 b, float radius);
    // +1 when the pose's local +x points out to sea, else -1: the beach steps descend that way.
    static float SeawardSide(const CoursePose& pose);

private:
    WorldFactories& world;
    Transform* district;
};

}  // namespace vestrel
