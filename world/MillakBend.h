#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Vector3.h"

namespace vestrel {

// The space warp south of the bend's start: the coast is built straight and
// then bent along the surveyed approach toward Millak, compressed more and
// more with distance. Tabulated one frame per metre so Map is two lookups.
// Main thread only: the rigid parcel is shared by every caller of Architecture.
class MillakBend {
public:
    static constexpr const char* AlignmentPath = "Coast/MillakApproach";
    static constexpr float Start = -12;
    static constexpr int FrameCount = 451;

    // Frame j describes station Start - j: x = lateral offset, y = scale, z = rendered z.
    static const std::array<Vector3, FrameCount>& Frames();

    static Vector3 Map(Vector3 p);
    // Bends vertices and normals south of the start in place.
    static void Apply(std::vector<Vector3>& vertices, std::vector<Vector3>& normals);
    // Map, or while a parcel is open the parcel's rigid placement, so a
    // building keeps straight walls where the land under it bends.
    static Vector3 Architecture(Vector3 p);
    // Opens a rigid parcel anchored at p when p lies south of the start;
    // replaces any open one. Close it with EndParcel, also when building fails.
    static void BeginParcel(Vector3 p);
    static void EndParcel();
    static bool ParcelOpen();

    // Unbent x of the Millak bank line at a station.
    static float Bank(float station);
    // x of the dry beach edge at a rendered z, at least originalEdge.
    static float DryEdge(float renderedZ, float originalEdge);
    // The unbent height that lands at -1.36 after the bend at this station.
    static float SubmergedBase(float station);

    // Reads the alignment on first use. False when it is missing or unusable:
    // that is logged once, with a fixed message naming the file, and the
    // south then stays straight and uncompressed.
    static bool EnsureAlignment();
    // The flattened (station, offset) pairs of "curve"; nothing (with the
    // reason in `why`) unless they are an even count of at least four finite numbers.
    static std::optional<std::vector<float>> ParseCurve(std::string_view text, std::string& why);
    static std::array<Vector3, FrameCount> ComputeFrames(const std::vector<float>& curve);
    // Forgets the frames and the parcel so the next use reads the file again.
    static void Reset();
};

}  // namespace vestrel
