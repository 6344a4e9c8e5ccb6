#pragma once
// Writes casting-head archives: gzip of one JSON object whose arrays are
// base64 little-endian values. Geometry is given in the game's own frame
// (left-handed, y up, z forward) and mirrored into the file's right-handed
// frame on the way out, so a reader's mirror brings it back unchanged.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Json.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/render/ImageCodec.h"

namespace vestrel::castheadgen {

struct ShapeBuild {
    std::string name;
    std::vector<Vector3> delta, normal;  // one per vertex, game frame
};

struct PartBuild {
    std::string name;
    std::vector<Vector3> positions, normals;  // game frame
    std::vector<Vector2> uv;
    std::vector<int> triangles;       // counter-clockwise seen from outside, game frame
    std::vector<std::uint8_t> rgba;   // 4 per vertex, or empty
    std::vector<float> anchor;        // 1 per vertex, or empty
    std::vector<ShapeBuild> shapes;
    Json material = Json::object();

    int Add(Vector3 p, Vector3 n, Vector2 t);
    // An ellipsoid with uv running round (u) and up (v); `fromLat` / `toLat`
    // (degrees, -90 the bottom pole) cut it into a band or a cap.
    void Ellipsoid(Vector3 centre, Vector3 radii, int segments, int rings, float fromLat = -90, float toLat = 90);
};

std::string EncodeFloats(const std::vector<float>& values);
std::string EncodeInts(const std::vector<int>& values);
std::string EncodeBytes(const std::vector<std::uint8_t>& bytes);
std::string EncodeImage(const Image& image);

// The part as the archive holds it.
Json PartJson(const PartBuild& part);
// A whole archive around the parts, with small embedded images.
Json Archive(const std::string& code, const std::vector<PartBuild>& parts);

// Gzip of the JSON text; false when the file cannot be written.
bool WriteArchive(const std::filesystem::path& file, const Json& archive);
bool WriteGzip(const std::filesystem::path& file, const std::string& text);

// The downloaded heads of the stand-in runners: "snow" carries the pieces
// the Snow costume layer looks for; others are plainer faces.
std::vector<std::string> RunnerIds();
std::vector<PartBuild> RunnerHead(const std::string& id);
std::string RunnerCode(const std::string& id);
// Writes CastHeads/<id>/<id>.casthead and its texture files under `assets`.
bool WriteRunnerHeads(const std::filesystem::path& assets);

// Hostile archives for the loader's tests, each refused in its own way.
struct Hostile {
    std::string file;
    std::string why;
};
std::vector<Hostile> HostileFiles();
bool WriteHostile(const std::filesystem::path& folder);

}  // namespace vestrel::castheadgen
