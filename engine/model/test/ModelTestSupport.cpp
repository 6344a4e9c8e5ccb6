/*
 * Builds a one-triangle glTF document in memory and turns a JSON document into the bytes of its
 * text, so tests can load a model without a file.
 */
#include "engine/model/test/ModelTestSupport.h"

#include <cstring>

#include "engine/model/testkit/GltfWriter.h"

namespace vestrel::test {

Json Triangle() {
    // Positions fill bytes 0 to 35 and the indices 36 to 41; the last 2 bytes stay zero and round
    // the buffer up to a multiple of four. A change of size here must also go into the views and
    // the byteLength below.
    std::vector<std::uint8_t> bin(44, 0);
    const float pos[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const std::uint16_t idx[3] = {0, 1, 2};
    std::memcpy(bin.data(), pos, 36);
    std::memcpy(bin.data() + 36, idx, 6);
    return Json{
        {"asset", {{"version", "2.0"}}},
        {"buffers", {{{"byteLength", 44}, {"uri", "data:application/octet-stream;base64," + modelgen::Base64(bin)}}}},
        {"bufferViews", {{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", 36}}, {{"buffer", 0}, {"byteOffset", 36}, {"byteLength", 6}}}},
        {"accessors",
         {{{"bufferView", 0}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"}, {"min", {0, 0, 0}}, {"max", {1, 1, 0}}},
          {{"bufferView", 1}, {"componentType", 5123}, {"count", 3}, {"type", "SCALAR"}}}},
        {"meshes", {{{"name", "Tri"}, {"primitives", {{{"attributes", {{"POSITION", 0}}}, {"indices", 1}}}}}}},
        {"nodes", {{{"name", "Tri"}, {"mesh", 0}}}},
        {"scenes", {{{"nodes", {0}}}}},
        {"scene", 0},
    };
}

std::vector<std::uint8_t> Bytes(const Json& doc) {
    std::string s = doc.dump();
    return {s.begin(), s.end()};
}

}  // namespace vestrel::test
