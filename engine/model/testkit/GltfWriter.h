#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vestrel::modelgen {

// A glTF 2.0 document under construction: one binary buffer that accessors
// append to, and the JSON around it. Written as .gltf with a .bin beside it,
// as .gltf with the buffer inline (a data URI), or as .glb.
std::string Base64(const std::vector<std::uint8_t>& bytes);

class GltfWriter {
public:
    using Json = nlohmann::json;
    Json doc;

    GltfWriter();
    // Appends the floats as one accessor of `type` ("SCALAR", "VEC2", ...); with
    // minMax the accessor carries its bounds (glTF requires them for positions).
    int AddFloats(const std::vector<float>& values, const char* type, bool minMax = false, int target = 0);
    int AddIndices16(const std::vector<std::uint16_t>& values);
    int AddIndices32(const std::vector<std::uint32_t>& values);
    int AddJoints(const std::vector<std::uint8_t>& values);  // VEC4 of unsigned bytes
    int AddBytes(const std::vector<std::uint8_t>& bytes);    // a bare buffer view (images)
    int Add(const char* array, Json item);                    // appends to doc[array], returns its index

    bool WriteGltf(const std::filesystem::path& file, bool inlineBuffer) const;
    bool WriteGlb(const std::filesystem::path& file) const;

private:
    int AddView(const void* data, size_t bytes, int target);
    std::vector<std::uint8_t> bin_;
};

}  // namespace vestrel::modelgen
