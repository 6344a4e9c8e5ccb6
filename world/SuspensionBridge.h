#pragma once
#include <array>
#include <memory>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "world/BridgeLandings.h"
#include "world/BridgeMesh.h"

namespace vestrel {

class Material;
class MaterialPropertyBlock;
class MeshRenderer;
class Texture2D;
class Transform;

// What the bridge takes of the world it stands in: the root it hangs under,
// the one shared surface material and the shared property block through
// which its paints reach the renderers.
struct BridgeSite {
    Transform* root = nullptr;
    std::shared_ptr<Material> surface;
    MaterialPropertyBlock* tint = nullptr;
};

// The suspension bridge offshore of the beach: a double-deck truss roadway on
// approach piers, two anchor piers, two towers with portal frames, the main
// cables and their suspenders, then the landings at both ends. Pure scenery,
// built once: six batches, six draws, no shadows.
class SuspensionBridge {
public:
    explicit SuspensionBridge(BridgeSite site);

    static constexpr float SouthTowerStation = -1;
    // DeckPoint(0, 18.35, SouthTowerStation): the run camera frames the tower with it.
    static constexpr Vector3 SouthTowerCrown{-106.37f, 18.35f, -1};

    // The bridge frame: the axis runs along z, skewed 0.095 m in x per metre,
    // passing x = -102 at z = 45, the middle of the main span.
    static constexpr Vector3 DeckPoint(float x, float y, float z) { return {(z - 45) * 0.095f - 102 + x, y, z}; }
    // Parabolas from the tower tops (18.35 at z = -1 and 91) down to 6.73 at
    // mid-span and at the anchor piers.
    static float CableHeight(float z);

    // The photo atlas "Coast/BridgePanels": a cell's (u, v), each clamped to
    // 0..1, v = 1 at the cell's top, with a one-pixel inset against bleeding.
    static Vector2 Patch(float x, float y, float w, float h, float u, float v);
    // The atlas projections the builder installs on the panels batch.
    static BridgeMesh::Projection CaissonProjection(float z, float width, float length);
    static BridgeMesh::Projection ApproachPierProjection(float z);
    static BridgeMesh::Projection TrussPanelProjection(float panelStart);
    static BridgeMesh::Projection AnchorPierProjection(float z);
    static BridgeMesh::Projection TowerProjection(float z);

    // Which 24 m deck segments (by start z) carry carriageway lamps and which
    // stand on an approach pier (all but those over the anchor-to-anchor span).
    static bool LitSegment(float segmentStart) { return segmentStart >= -75 && segmentStart <= 165; }
    static bool ApproachPierSegment(float segmentStart) { return segmentStart < -51 || segmentStart > 141; }
    // Suspenders hang from every other cable segment where the cable clears
    // the top chord by more than 0.72 m.
    static bool SuspenderAt(int cableSegment);

    struct Batches {
        BridgeMesh piers, roadway, steel, suspenders, panels, lamps;
    };
    // Every solid of the bridge, filled into its batch; nothing is made yet.
    static Batches Assemble();

    static constexpr const char* PiersName = "Gwangan Bridge · tidal pier foundations";
    static constexpr const char* RoadwayName = "Gwangan Bridge · double roadway";
    static constexpr const char* SteelName = "Gwangan Bridge · painted truss and towers";
    static constexpr const char* SuspendersName = "Gwangan Bridge · suspenders and saddles";
    static constexpr const char* PanelsName = "Gwangan Bridge · photographed steelwork and tidal portals";
    static constexpr const char* LampsName = "Gwangan Bridge · carriageway lamps";
    static constexpr Color LampGlow{0.72f, 0.41f, 0.16f, 1};

    // The six objects under the root, in the order piers, roadway, steel,
    // suspenders, panels, lamps; then the landings.
    void BuildBridge();

    // Filled by BuildBridge, in the order above.
    std::array<MeshRenderer*, 6> renderers{};
    BridgeLandings landings;

private:
    MeshRenderer* Finish(const BridgeMesh& mesh, const char* name, Color paint, const char* texture);
    std::shared_ptr<Material> Surface();

    BridgeSite site_;
    std::shared_ptr<Material> fallbackSurface_;
};

}  // namespace vestrel
