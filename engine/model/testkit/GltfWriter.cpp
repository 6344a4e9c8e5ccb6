/*
 * Builds a glTF asset in memory and writes it out in one of three layouts. AddView appends raw
 * bytes to the shared bin_, while the Add methods record matching JSON in doc and return indices
 * that later JSON can refer to. Both writers fill in "buffers" on a copy of doc, because the
 * buffer's length and location are only settled at write time, so writing leaves the document open
 * for further additions.
 */
#include "engine/model/testkit/GltfWriter.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>

namespace vestrel::modelgen {

namespace {
// The result serves as divisor and stride in AddFloats, so it is never zero; a name outside the
// four listed counts as 16.
int Components(const std::string& type) {
    if (type == "SCALAR") return 1;
    if (type == "VEC2") return 2;
    if (type == "VEC3") return 3;
    if (type == "VEC4") return 4;
    return 16;
}

}  // namespace

// Bytes missing from the last group count as zero and their digits become '='. The single byte
// 0x4D gives v = 0x4D0000, digits 19 and 16, hence "TQ==".
std::string Base64(const std::vector<std::uint8_t>& in) {
    static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < in.size(); i += 3) {
        std::uint32_t v = in[i] << 16 | (i + 1 < in.size() ? in[i + 1] << 8 : 0) | (i + 2 < in.size() ? in[i + 2] : 0);
        out += t[v >> 18 & 63];
        out += t[v >> 12 & 63];
        out += i + 1 < in.size() ? t[v >> 6 & 63] : '=';
        out += i + 2 < in.size() ? t[v & 63] : '=';
    }
    return out;
}

namespace {

bool Save(const std::filesystem::path& file, const void* data, size_t bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(bytes));
    return static_cast<bool>(out);
}
}  // namespace

GltfWriter::GltfWriter() {
    doc["asset"] = {{"version", "2.0"}, {"generator", "vestrel modelgen"}};
}

// Indexing a missing key creates a null, which push_back turns into an array, so the first item
// needs no setup and gets index 0.
int GltfWriter::Add(const char* array, Json item) {
    doc[array].push_back(std::move(item));
    return static_cast<int>(doc[array].size()) - 1;
}

// Padding comes before the offset is taken, so views start on 4-byte boundaries: with 6 bytes in
// bin_, the next view starts at 8. The padding is not counted in byteLength. A target of 0 leaves
// the key out.
int GltfWriter::AddView(const void* data, size_t bytes, int target) {
    while (bin_.size() % 4) bin_.push_back(0);
    size_t offset = bin_.size();
    bin_.resize(offset + bytes);
    std::memcpy(bin_.data() + offset, data, bytes);
    Json view = {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", bytes}};
    if (target) view["target"] = target;
    return Add("bufferViews", view);
}

int GltfWriter::AddFloats(const std::vector<float>& values, const char* type, bool minMax, int target) {
    int n = Components(type);
    Json a = {{"bufferView", AddView(values.data(), values.size() * 4, target)},
              {"componentType", 5126},
              {"count", values.size() / static_cast<size_t>(n)},
              {"type", type}};
    if (minMax) {
        // The upper bound starts at -max because min() for floats is a tiny positive number, which
        // would win over all-negative data.
        std::vector<float> lo(static_cast<size_t>(n), std::numeric_limits<float>::max()), hi(static_cast<size_t>(n), -std::numeric_limits<float>::max());
        for (size_t i = 0; i < values.size(); ++i) {
            // Components are interleaved: with VEC3, values[4] falls to 4 % 3 = 1, the second
            // component.
            lo[i % n] = std::min(lo[i % n], values[i]);
            hi[i % n] = std::max(hi[i % n], values[i]);
        }
        a["min"] = lo;
        a["max"] = hi;
    }
    return Add("accessors", a);
}

int GltfWriter::AddIndices16(const std::vector<std::uint16_t>& v) {
    return Add("accessors", {{"bufferView", AddView(v.data(), v.size() * 2, 34963)}, {"componentType", 5123}, {"count", v.size()}, {"type", "SCALAR"}});
}

int GltfWriter::AddIndices32(const std::vector<std::uint32_t>& v) {
    return Add("accessors", {{"bufferView", AddView(v.data(), v.size() * 4, 34963)}, {"componentType", 5125}, {"count", v.size()}, {"type", "SCALAR"}});
}

int GltfWriter::AddJoints(const std::vector<std::uint8_t>& v) {
    return Add("accessors", {{"bufferView", AddView(v.data(), v.size(), 34962)}, {"componentType", 5121}, {"count", v.size() / 4}, {"type", "VEC4"}});
}

// The index returned counts in "bufferViews", not in "accessors" as with the other typed methods.
int GltfWriter::AddBytes(const std::vector<std::uint8_t>& bytes) { return AddView(bytes.data(), bytes.size(), 0); }

bool GltfWriter::WriteGltf(const std::filesystem::path& file, bool inlineBuffer) const {
    Json d = doc;
    if (inlineBuffer) {
        d["buffers"] = Json::array({{{"byteLength", bin_.size()}, {"uri", "data:application/octet-stream;base64," + Base64(bin_)}}});
    } else {
        std::filesystem::path bin = file;
        bin.replace_extension(".bin");
        // The buffer goes first, so a failed save leaves no new .gltf pointing at it.
        if (!Save(bin, bin_.data(), bin_.size())) return false;
        d["buffers"] = Json::array({{{"byteLength", bin_.size()}, {"uri", bin.filename().string()}}});
    }
    std::string text = d.dump(1);
    return Save(file, text.data(), text.size());
}

bool GltfWriter::WriteGlb(const std::filesystem::path& file) const {
    Json d = doc;
    d["buffers"] = Json::array({{{"byteLength", bin_.size()}}});
    std::string json = d.dump();
    while (json.size() % 4) json += ' ';
    std::vector<std::uint8_t> bin = bin_;
    while (bin.size() % 4) bin.push_back(0);
    std::vector<std::uint8_t> out;
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    out.insert(out.end(), {'g', 'l', 'T', 'F'});
    u32(2);
    // The total covers the file header, two chunk headers and both padded chunks: 10 bytes of JSON
    // and 5 of data become 12 + 8 + 12 + 8 + 8 = 48.
    u32(static_cast<std::uint32_t>(12 + 8 + json.size() + 8 + bin.size()));
    u32(static_cast<std::uint32_t>(json.size()));
    u32(0x4E4F534A);
    out.insert(out.end(), json.begin(), json.end());
    u32(static_cast<std::uint32_t>(bin.size()));
    u32(0x004E4942);
    out.insert(out.end(), bin.begin(), bin.end());
    return Save(file, out.data(), out.size());
}

}  // namespace vestrel::modelgen
