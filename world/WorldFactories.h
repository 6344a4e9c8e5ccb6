#pragma once
#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Color.h"
#include "engine/core/Vector3.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/PrimitiveMeshes.h"

namespace vestrel {

class Material;
class PromenadeMesh;
class Shader;
class Texture2D;
class Transform;

// The small factories every world builder shares. There is one shader set-up,
// the shared `surface` material: every world material is a named copy of it
// with its own colour, smoothness and optionally a texture from "Coast/", and
// coloured primitives share `surface` itself, carrying their colour in the one
// property block `tint`. The world object holds these fields (and the two
// cached road paints) and so offers the factories as its own.
class WorldFactories {
public:
    std::shared_ptr<Material> surface;
    MaterialPropertyBlock tint;
    Transform* scenicFixtures = nullptr;
    std::shared_ptr<Material> whiteEnamel, yellowEnamel;

    static constexpr const char* TextureFolder = "Coast/";
    static constexpr int RoadPaintQueue = 2965;

    // A world shader by name ("Coast/Bay"). When it is missing (one warning,
    // from the engine) the materials fall back to the engine's lit shader so
    // the piece still draws, just plainer; null only when that is missing too.
    // Callers that must leave a piece out instead (the sky) use Shader::Find.
    static Shader* CoastShader(std::string_view name);

    // A new copy of surface; an empty texture name keeps surface's base map.
    std::shared_ptr<Material> PromenadeMaterial(std::string name, Color color, float smoothness,
                                                std::string_view texture = {});
    std::shared_ptr<Material> EmissiveMat(std::string name, Color baseCol, Color emission, float smoothness,
                                          std::string_view texture = {});
    // The cached white or ochre lane enamel: an alpha-blended overlay drawn
    // after opaque geometry and before the default transparent queue.
    std::shared_ptr<Material> RoadPaint(bool yellow);
    // An engine primitive with its default collider, drawn with surface in colour.
    Transform* Piece(Transform* parent, PrimitiveType shape, std::string name, Vector3 position, Vector3 scale,
                     Color color);
    Transform* FixtureBox(std::string name, float x, float y, float z, float w, float h, float d, Color color);

    // A quad with its texture projected from above, one repeat per `repeat`
    // metres; height adds to u so kerbs and steps carry the pattern on.
    static void PavedFace(PromenadeMesh& mesh, Vector3 a, Vector3 b, Vector3 c, Vector3 d, float repeat);
    // Faces up when x1 > x0 and z1 > z0.
    static void LevelPatch(PromenadeMesh& mesh, float x0, float x1, float z0, float z1, float y, float repeat);
    // The cross-section (x, y) of the three beach steps at z: treads and risers
    // where the 58 m rhythm is full, a ramp at its middle.
    static std::array<Vector3, 10> StepProfile(float z);

private:
    const std::shared_ptr<Material>& Base();
    std::shared_ptr<Texture2D> CoastTexture(std::string_view name);
    std::map<std::string, std::shared_ptr<Texture2D>, std::less<>> textures_;
    std::shared_ptr<Material> fallbackSurface_;
};

}  // namespace vestrel
