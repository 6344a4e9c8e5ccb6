#pragma once
#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Matrix4x4.h"
#include "engine/core/Vector3.h"
#include "engine/render/Mesh.h"

namespace vestrel {

class SkinnedMeshRenderer;
class Transform;

// What the skirt and waist repairs share: body-mesh vertices hanging on the
// hip chain carried into a garment's mesh space with their normals and
// influences, the garment bone slots those influences land in (body bones the
// garment lacks are appended), a nearest-sample mix, and the reduction of a
// mix to four influences. Everything runs once per binding, on the main thread.
class GarmentSkinSampler {
public:
    static constexpr float Cutoff = 0.04f;       // grid cell edge and mixing radius
    static constexpr float Sigma = 0.008f;       // Gaussian width beyond the nearest sample
    static constexpr float MinHipChain = 0.98f;  // hip-chain share a body vertex needs to be sampled

    // A garment's bone slots: its own bones, then the body bones appended.
    struct Slots {
        std::unordered_map<std::string, int> slot;
        int baseCount = 0;
        std::vector<std::string> addedNames;
        std::vector<Matrix4x4> addedBind;  // in the garment's mesh space, parallel to addedNames

        explicit Slots(const std::vector<Transform*>& garmentBones);
        // The slot of a body bone; an unknown name is appended with the bind
        // pose that takes garment mesh space through the shared pelvis to it.
        int Of(const Transform* bone, const Matrix4x4& boneBind, const Matrix4x4& bodyPelvisBind,
               const Matrix4x4& garmentPelvisBind);
    };

    // A mix of influences by slot; a handful of entries, so a flat list.
    struct Mix {
        std::vector<std::pair<int, float>> entries;
        void Add(int slot, float w);
        void Clear() { entries.clear(); }
        bool Empty() const { return entries.empty(); }
        float At(int slot) const;
    };

    struct Influence {
        int slot = -1;  // -1: not carried over (not on the hip chain)
        float weight = 0;
    };

    struct CellKey {
        int x = 0, y = 0, z = 0;
        bool operator==(const CellKey&) const = default;
    };
    struct CellHash {
        std::size_t operator()(const CellKey& c) const {
            return (static_cast<std::size_t>(static_cast<unsigned>(c.x)) * 73856093u) ^
                   (static_cast<std::size_t>(static_cast<unsigned>(c.y)) * 19349663u) ^
                   (static_cast<std::size_t>(static_cast<unsigned>(c.z)) * 83492791u);
        }
    };

    // The body samples of one repair.
    struct Skin {
        std::vector<Vector3> pos, normal;
        std::vector<std::array<Influence, 4>> weights;
        std::unordered_map<CellKey, std::vector<int>, CellHash> grid;
        std::vector<std::pair<int, float>> near;  // scratch, refilled by every query

        static CellKey Cell(Vector3 p);
        void Index();
        // The mix at p, normalised; false when no sample lies in the 27 cells
        // around p. The nearest sample and its distance come out too.
        bool MixAt(Vector3 p, Mix& out, int& nearestIdx, float& nearest);
        bool Empty() const { return pos.empty(); }
    };

    // A repaired copy and the body bones any renderer showing it must append.
    struct Result {
        std::shared_ptr<Mesh> mesh;
        std::vector<std::string> addedBones;
    };

    static bool IsHipChain(const Transform* bone);
    static float HipChainShare(const BoneWeight& w, const std::vector<Transform*>& bones);
    // Samples of every body renderer with up · p within [hMin, hMax] in the
    // garment's mesh space. A body that lacks the pelvis, whose arrays do not
    // match, or whose mesh is refused by the mesh check is skipped.
    static Skin CollectSkin(const std::vector<SkinnedMeshRenderer*>& bodies, const Transform* pelvis,
                            const Matrix4x4& garmentPelvisBind, Vector3 up, float hMin, float hMax, Slots& slots);
    static BoneWeight Top4(const Mix& mix);
    // share × the body's mix plus (1 − share) × the vertex's own influences, to four.
    static BoneWeight Blend(const Mix& mix, float share, const BoneWeight& own);
    // The repaired copy of a garment: `suffix` on its name, the appended bind
    // poses after its own, and the new weights; all else as in the source.
    static std::shared_ptr<Mesh> CarriedCopy(const Mesh& src, const std::string& suffix, const Slots& slots,
                                             std::vector<BoneWeight> weights);

    // Index of a bone in a bone list, -1 when absent.
    static int IndexOf(const std::vector<Transform*>& bones, const Transform* bone);
    static std::array<std::pair<int, float>, 4> Influences(const BoneWeight& w);
};

}  // namespace vestrel
