// A material asset (a .json beside the textures it names) as an asset folder
// may hold it: parsing never crashes, and every number a material takes from
// it, colour, vector, float or texture placement, is finite.
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "engine/core/Resources.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialFile.h"
#include "engine/render/PropertySheet.h"
#include "engine/render/Shader.h"
#include "fuzz/FuzzSupport.h"

using namespace vestrel;

namespace {
bool Finite(const Vector4& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Quiet();
    static bool rooted = [] {
        const char* assets = std::getenv("VESTREL_ASSETS");
        Resources::SetRoots({assets ? assets : VESTREL_SOURCE_DIR "/assets"});
        return true;
    }();
    (void)rooted;
    std::string why;
    auto m = MaterialFile::Parse(std::string_view(reinterpret_cast<const char*>(data), size), "Fuzz", why);
    if (!m) {
        fuzz::Check(!why.empty(), "a refused material gave no reason");
        return 0;
    }
    fuzz::Check(m->shader() != nullptr, "a material without a shader");
    // Texture placements are kept as vectors beside the textures.
    for (const auto& [id, value] : m->sheet().values()) {
        fuzz::Check(Finite(value.value), "a material value is not finite");
        for (const Vector4& v : value.array) fuzz::Check(Finite(v), "a material array value is not finite");
    }
    Vector2 s = m->GetTextureScale("_BaseMap"), o = m->GetTextureOffset("_BaseMap");
    fuzz::Check(std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(o.x) && std::isfinite(o.y),
                "a texture placement is not finite");
    return 0;
}
