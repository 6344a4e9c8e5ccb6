#pragma once
// Stand-in idol models: stylised humanoids written as VRM avatars (glTF
// binaries with the VRM extensions), with the bone, renderer, blend-shape and
// material names the avatar layer reads, and the small flaws its bind-time
// repairs exist to mend.
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/model/testkit/GltfWriter.h"

namespace vestrel::idolgen {

enum class SkirtKind {
    Springs,          // panels on their own spring bones, closed all round
    SpringsWithSlit,  // the same with a slit, and a split seam above it
    BodySkinned,      // no spring bones: it hangs on the hips and thighs
    Tiered,           // two layers on spring bones
};

// How the face's blend shapes are spelt; each is one the face lookup knows.
enum class FaceNames {
    Paired,       // "eyeBlinkLeft", "mouthSmileRight", "cheekSquintLeft" ...
    Underscored,  // "blink_L", "smile_R", "cheek_L" ...
    Shared,       // one "Face.blink" and one "Face.smile" for both sides, "cheek_L" / "cheek_R"
};

struct IdolSpec {
    std::string name;  // the model is "ExternalPerformers/WKVad_" + name
    float height;      // metres, crown to sole
    SkirtKind skirt;
    FaceNames face;
    bool ponytail;
    Color skin, hair, top, skirtColor;
    Color iris;  // drawn on the face texture
};

const std::vector<IdolSpec>& Idols();
// The model as a VRM 1.0 file (facing +z), or as a 0.x file (facing -z).
modelgen::GltfWriter BuildIdol(const IdolSpec& spec, int vrmMajor = 1);

}  // namespace vestrel::idolgen
