/*
 * Builds small procedural heads and writes them as gzipped JSON archives, along with a set of
 * files that break the format or its limits. Geometry gathers in PartBuild objects whose
 * per-vertex arrays run in parallel, so colours, anchors and shape deltas are sized once the
 * vertices are in place. PartJson then mirrors x, reverses the winding and packs the arrays as
 * base64, Archive adds the shared pictures, and WriteArchive compresses the text and stores it.
 * WriteRunnerHeads follows that path for each runner id and puts hair textures beside the archive
 * as PNG files. WriteHostile mostly spoils a finished one-triangle head, but streams two of its
 * files straight through zlib.
 */
#include "tools/castheadgen/CastHeadWriter.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <span>

#include "engine/core/FileUtil.h"
#include "engine/net/Base64.h"
#include "engine/net/Gzip.h"

namespace vestrel::castheadgen {

namespace {

constexpr float Pi = 3.14159265f;

// The span only views the caller's memory, so the buffer has to outlive the call that reads it.
std::span<const std::uint8_t> Bytes(const void* data, std::size_t size) {
    return {static_cast<const std::uint8_t*>(data), size};
}

// Positions, normals and shape deltas must all pass through here, or they would disagree about
// which side is left. Flipping one axis also turns triangles inside out, which PartJson makes up
// for.
std::vector<float> Mirrored(const std::vector<Vector3>& v) {
    std::vector<float> f;
    f.reserve(v.size() * 3);
    for (const Vector3& p : v) f.insert(f.end(), {-p.x, p.y, p.z});
    return f;
}

// Adding 0.5 before the cast rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128. The clamp keeps 1
// at 255.5, which truncates to 255 instead of running past the byte.
std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }

Image Fill(int w, int h, auto colour) {
    Image img{w, h, std::vector<Color32>(static_cast<std::size_t>(w) * h)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Sampling at pixel centres keeps u and v strictly inside 0 to 1; across 64 pixels
            // they run from 0.5/64 = 0.0078 to 0.9922.
            Color c = colour((x + 0.5f) / w, (y + 0.5f) / h);
            img.pixels[static_cast<std::size_t>(y) * w + x] = Color32(Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a));
        }
    return img;
}

Image SkinImage() {
    return Fill(32, 32, [](float u, float v) {
        // The product of sines shifts red and green by at most 0.03, so red stays between 0.92 and
        // 0.98 and is not clipped by Byte.
        float warm = 0.03f * std::sin(u * 9.f) * std::sin(v * 7.f);
        return Color(0.95f + warm, 0.82f + warm, 0.76f, 1);
    });
}

Image EyeImage(Color iris) {
    return Fill(64, 64, [iris](float u, float v) {
        float du = u - 0.5f, dv = v - 0.5f, r = std::sqrt(du * du + dv * dv);
        // A whole number of waves per turn hides the seam where atan2 jumps from pi to -pi; a
        // fractional factor would leave a visible line there.
        float streak = 0.85f + 0.15f * std::sin(std::atan2(dv, du) * 18.f);
        float rim = r > 0.14f ? 0.7f : 1.f;
        return Color(iris.r * streak * rim, iris.g * streak * rim, iris.b * streak * rim, 1);
    });
}

Image LashImage() {
    return Fill(32, 8, [](float u, float v) {
        float c = v * (0.75f + 0.25f * std::sin(u * 60.f));
        return Color(c, c, c, 1);
    });
}

Image StrandImage(float stripes) {
    return Fill(64, 64, [stripes](float u, float v) {
        float s = 0.82f + 0.18f * std::sin(u * stripes) * std::sin(u * stripes * 0.37f + 1.f);
        // Alpha climbs from 0 to 1 over the first quarter of v and then holds. In 64 rows, row 15
        // gets 4 * 15.5/64 = 0.97 and row 16 is already clamped to 1.
        return Color(s, s, s, std::clamp(v * 4.f, 0.f, 1.f));
    });
}

// Only red, green and blue of the tint are stored; its alpha is dropped.
Json Surface(const std::string& kind, Color tint = Color(1, 1, 1, 1), float smoothness = 0.4f) {
    return Json{{"kind", kind}, {"tint", {tint.r, tint.g, tint.b}}, {"metallic", 0.0}, {"smoothness", smoothness}};
}

// The performer's head frame: where its skull and eyes stand under the head bone.
const Vector3 HeadCentre(0, 0.09f, -0.012f), HeadRadii(0.088f, 0.108f, 0.094f);
// The casting face stands a little proud of the body's own, which stays underneath.
const Vector3 FaceCentre = HeadCentre + Vector3(0, 0, 0.024f), FaceRadii = HeadRadii * 1.08f;
// These depend on the face shell. At this x and y the shell's front lies near z = 0.1067, while
// the eye reaches 0.1 + 0.008 = 0.108, so it shows by about 0.001. Enlarging the face or moving it
// forward without moving the eyes would bury them.
const Vector3 EyeAt(0.034f, 0.086f, 0.1f), EyeRadii(0.0145f, 0.017f, 0.008f);

// The lower face drawn in to a jaw: narrower toward a rounded chin that
// comes forward, its underside sloping back to the neck. Below `JawTop` the
// shell's width is scaled down to `ChinWidth` at its lowest point and moved
// forward by up to `ChinForward`; the normals follow the same map.
constexpr float JawTop = 0.055f, ChinWidth = 0.7f, ChinForward = 0.014f;
void ShapeJaw(PartBuild& p) {
    // The shell's lowest point is 0.09 - 0.11664 = -0.02664, giving a span of 0.08164. There t is
    // 1, so the width factor is 0.7 and the forward shift the full 0.014.
    const float bottom = FaceCentre.y - FaceRadii.y, span = JawTop - bottom;
    for (std::size_t i = 0; i < p.positions.size(); ++i) {
        Vector3& q = p.positions[i];
        float t = std::clamp((JawTop - q.y) / span, 0.f, 1.f);
        // Vertices at or above JawTop stay as they are. Both offsets grow with t squared, so their
        // slopes start at zero and the jaw joins the upper face without a crease.
        if (t <= 0) continue;
        // Width k(t) = 1 - (1 - ChinWidth) t^2 and forward shift g(t) = ChinForward t^2,
        // with their slopes along y for the normals.
        float k = 1 - (1 - ChinWidth) * t * t, dk = 2 * (1 - ChinWidth) * t / span;
        float g = ChinForward * t * t, dg = -2 * ChinForward * t / span;
        // The Jacobian below needs the x from before scaling, and the next statement overwrites
        // it.
        float x = q.x;
        q = Vector3(x * k, q.y, q.z + g);
        // Normals go by the inverse transpose of the map's Jacobian
        // [[k, x dk, 0], [0, 1, 0], [0, dg, 1]].
        Vector3 n = p.normals[i];
        p.normals[i] = Vector3(n.x / k, n.y - (x * dk / k) * n.x - dg * n.z, n.z).normalized();
    }
}

PartBuild Face(const std::string& name, bool blush) {
    PartBuild p;
    p.name = name;
    p.Ellipsoid(FaceCentre, FaceRadii, 20, 14);
    ShapeJaw(p);
    // Taken after the last geometry call, since the anchors, colours and deltas sized from it must
    // match the vertex count. The tests in the loop also see positions already shaped by ShapeJaw.
    std::size_t n = p.positions.size();
    // The whole face follows the head: the collar piece under it is the
    // neck and bends with the body, so the jaw keeps its shape on it.
    p.anchor.assign(n, 0.f);
    p.rgba.resize(n * 4, 255);
    ShapeBuild smile{"smile", std::vector<Vector3>(n), std::vector<Vector3>(n)};
    for (std::size_t i = 0; i < n; ++i) {
        Vector3 q = p.positions[i];
        bool front = q.z > 0.07f;
        if (front && q.y > 0.0f && q.y < 0.05f) {
            // The lift grows from nothing at the midline to full strength at 0.04 to either side,
            // so the corners rise and the middle stays put. At x = 0.02, side is 0.5 and the delta
            // is (0, 0.003, -0.0005).
            float side = std::min(std::fabs(q.x) / 0.04f, 1.f);
            smile.delta[i] = Vector3(0, 0.006f * side, -0.001f * side);
        }
        // Taking the absolute value of x first gives both cheeks from one test: the patch covers
        // 0.025 to 0.065 on each side. Only green and blue are lowered, which leaves red and alpha
        // at 255.
        if (blush && front && std::fabs(std::fabs(q.x) - 0.045f) < 0.02f && std::fabs(q.y - 0.055f) < 0.015f) {
            p.rgba[4 * i + 1] = 205;
            p.rgba[4 * i + 2] = 210;
        }
    }
    p.shapes.push_back(std::move(smile));
    p.material = Surface("skin", Color(1, 1, 1, 1), 0.42f);
    return p;
}

PartBuild Collar() {
    PartBuild p;
    p.name = "collar";
    p.Ellipsoid(Vector3(0, -0.045f, -0.012f), Vector3(0.043f, 0.065f, 0.043f), 12, 6, -55, 50);
    // The anchor goes from 0, which follows the head, to 1, which follows the body: 0 at y = 0,
    // 0.5 at -0.045 and 1 from -0.09 down. The collar's end rings lie beyond both limits, so its
    // top moves with the face and its base with the body.
    for (const Vector3& q : p.positions) p.anchor.push_back(std::clamp((0.0f - q.y) / 0.09f, 0.f, 1.f));
    p.material = Surface("collar", Color(1, 1, 1, 1), 0.42f);
    return p;
}

PartBuild Eye(const std::string& name, float side) {
    PartBuild p;
    p.name = name;
    Vector3 c(side * EyeAt.x, EyeAt.y, EyeAt.z);
    // The wrap-around coordinates this call writes are replaced below. Dividing by 2.4 radii
    // rather than 2 leaves a margin, so the eye covers about 0.083 to 0.917 of the picture and
    // does not touch its edges.
    p.Ellipsoid(c, EyeRadii, 12, 8);
    // Flat across the front, so the iris sits in the middle of the picture.
    for (std::size_t i = 0; i < p.positions.size(); ++i)
        p.uv[i] = Vector2(0.5f + (p.positions[i].x - c.x) / (2.4f * EyeRadii.x),
                          0.5f + (p.positions[i].y - c.y) / (2.4f * EyeRadii.y));
    p.material = Surface("eye", Color(1, 1, 1, 1), 0.9f);
    return p;
}

PartBuild Lashes() {
    PartBuild p;
    p.name = "lashes";
    // Latitudes 25 to 75 keep only a band above the eye, on a shell 1.18 times its size so that it
    // stands clear of the surface. Both sides share one part because Ellipsoid offsets its indices
    // by the vertices already present.
    for (float side : {-1.f, 1.f}) p.Ellipsoid(Vector3(side * EyeAt.x, EyeAt.y + 0.002f, EyeAt.z + 0.001f), EyeRadii * 1.18f, 10, 3, 25, 75);
    p.material = Surface("lash", Color(1, 0, 0, 1));
    return p;
}

PartBuild Tear() {
    PartBuild p;
    p.name = "tear";
    // The band from -45 to -15 degrees runs along the lower lid, and the 1.05 scale keeps it just
    // outside the eyeball.
    for (float side : {-1.f, 1.f}) p.Ellipsoid(Vector3(side * EyeAt.x, EyeAt.y, EyeAt.z + 0.0005f), EyeRadii * 1.05f, 10, 2, -45, -15);
    p.material = Surface("tear");
    return p;
}

PartBuild Groom(const std::string& name, const std::string& texture, Color tint, bool soft) {
    PartBuild p;
    p.name = name;
    p.material = Surface("groom", tint, 0.55f);
    p.material["texture"] = texture;
    p.material["strand"] = true;
    p.material["twoSided"] = true;
    p.material["softAlpha"] = soft;
    return p;
}

// Keeps the triangles whose every corner passes `keep`, so a shell can be
// opened where the face shows through.
void Cut(PartBuild& p, auto keep) {
    // Only triangles are dropped. The vertices stay, so the surviving indices and the parallel
    // arrays remain valid, at the cost of some unused vertices in the output.
    std::vector<int> kept;
    for (std::size_t t = 0; t + 2 < p.triangles.size(); t += 3) {
        bool all = true;
        for (int k = 0; k < 3; ++k) all = all && keep(p.positions[p.triangles[t + k]]);
        if (all) kept.insert(kept.end(), p.triangles.begin() + t, p.triangles.begin() + t + 3);
    }
    p.triangles = std::move(kept);
}

std::vector<PartBuild> FaceParts(bool blush) {
    return {Face("face", blush), Collar(), Eye("eye_l", -1), Eye("eye_r", 1), Lashes(), Tear()};
}

std::vector<PartBuild> SnowHead() {
    std::vector<PartBuild> parts = FaceParts(true);
    const Color silver(0.86f, 0.88f, 0.96f, 1);
    PartBuild waves = Groom("L_SilverWaves", "SilverWaves.png", silver, false);
    waves.Ellipsoid(FaceCentre + Vector3(0, 0.012f, -0.008f), FaceRadii * 1.08f, 20, 9, -10, 90);
    waves.Ellipsoid(Vector3(0, -0.02f, -0.045f), Vector3(0.122f, 0.2f, 0.1f), 18, 10, -60, 60);
    // Open over the face: the crown ends at the brow, the long fall behind the ears.
    Cut(waves, [](Vector3 q) { return q.z < 0.06f || q.y > 0.12f; });
    PartBuild edges = Groom("L_WaveEdges", "SilverWaves.png", silver, true);
    edges.Ellipsoid(Vector3(0, -0.03f, -0.045f), Vector3(0.128f, 0.21f, 0.105f), 18, 4, -80, -45);
    // A triangle crossing the limit goes entirely, so the opening follows the mesh's edges and is
    // a little wider than the limit says.
    Cut(edges, [](Vector3 q) { return q.z < 0.02f; });
    PartBuild curtains = Groom("L_FairyCurtains", "textures/FairyCurtains.png", silver, false);
    for (float side : {-1.f, 1.f}) curtains.Ellipsoid(Vector3(side * 0.097f, 0.045f, 0.035f), Vector3(0.02f, 0.1f, 0.035f), 10, 8);
    // A lock falling down the back, which the avatar hangs from a spring, and
    // a pearl pin over the right ear, which it dresses as a jewel.
    PartBuild locks = Groom("L_BackLocks", "SilverWaves.png", silver, false);
    locks.Ellipsoid(Vector3(0, -0.17f, -0.1f), Vector3(0.055f, 0.11f, 0.03f), 12, 8);
    PartBuild pin = Groom("L_PearlPin", "SilverWaves.png", Color(0.97f, 0.95f, 0.92f, 1), false);
    pin.Ellipsoid(Vector3(0.1f, 0.09f, 0.03f), Vector3(0.012f, 0.012f, 0.012f), 8, 6);
    parts.push_back(std::move(waves));
    parts.push_back(std::move(edges));
    parts.push_back(std::move(curtains));
    parts.push_back(std::move(locks));
    parts.push_back(std::move(pin));
    return parts;
}

std::vector<PartBuild> PlainHead(Color hair, float length) {
    std::vector<PartBuild> parts = FaceParts(false);
    PartBuild bob = Groom("Bob", "Bob.png", hair, false);
    bob.Ellipsoid(FaceCentre + Vector3(0, 0.01f, -0.01f), FaceRadii * 1.08f, 16, 8, -20, 90);
    // Length is the vertical radius and also lowers the centre by half its value. At 0.16 the
    // centre is -0.02 and the lowest ring, at -60 degrees, lies near -0.159; at 0.09 it lies near
    // -0.063.
    bob.Ellipsoid(Vector3(0, 0.06f - length * 0.5f, -0.035f), Vector3(0.118f, length, 0.095f), 16, 8, -60, 60);
    // The test is made per corner, so a triangle survives when one corner passes by depth and
    // another by height. This runs after both ellipsoids are added and therefore opens both.
    Cut(bob, [](Vector3 q) { return q.z < 0.06f || q.y > 0.12f; });
    parts.push_back(std::move(bob));
    return parts;
}

bool WriteImage(const std::filesystem::path& file, const Image& image) {
    auto png = ImageCodec::EncodePng(image);
    return FileUtil::WriteAtomically(file, std::span<const std::uint8_t>(png));
}

}  // namespace

// Returns the new vertex's index for use in triangles. Colours, anchors and shapes are not
// extended, so a part that carries them must fill them to match.
int PartBuild::Add(Vector3 p, Vector3 n, Vector2 t) {
    positions.push_back(p);
    normals.push_back(n);
    uv.push_back(t);
    return static_cast<int>(positions.size()) - 1;
}

// Appends a latitude band as a grid of (rings + 1) * (segments + 1) vertices and 2 * rings *
// segments triangles; 12 by 8 gives 117 and 192. Longitude 0 faces +z and latitude 90 is +y.
// Segments, rings and the radii must be above zero because they are divisors, and fromLat must lie
// below toLat or the faces turn inward.
void PartBuild::Ellipsoid(Vector3 centre, Vector3 radii, int segments, int rings, float fromLat, float toLat) {
    int base = static_cast<int>(positions.size());
    for (int r = 0; r <= rings; ++r) {
        float lat = (fromLat + (toLat - fromLat) * r / rings) * Pi / 180.f;
        // The last column repeats the first one's positions with u = 1 instead of 0; sharing those
        // vertices would squeeze the whole texture backwards into the final segment.
        for (int s = 0; s <= segments; ++s) {
            float lon = 2 * Pi * s / segments;
            Vector3 d(std::cos(lat) * std::sin(lon), std::sin(lat), std::cos(lat) * std::cos(lon));
            Vector3 p(centre.x + d.x * radii.x, centre.y + d.y * radii.y, centre.z + d.z * radii.z);
            // Dividing by the radii gives the true surface normal; the plain direction d would be
            // right only for a sphere.
            Vector3 n = Vector3(d.x / radii.x, d.y / radii.y, d.z / radii.z).normalized();
            Add(p, n, Vector2(static_cast<float>(s) / segments, static_cast<float>(r) / rings));
        }
    }
    int row = segments + 1;
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            int a = base + r * row + s, b = a + 1, c = a + row, d = c + 1;
            // Front faces out: (p1 - p0) x (p2 - p0) points away from the centre.
            triangles.insert(triangles.end(), {a, b, c, b, d, c});
        }
}

std::string EncodeBytes(const std::vector<std::uint8_t>& bytes) { return Base64::Encode(bytes); }
// The floats go out as raw four-byte values in the byte order of the machine running the tool.
std::string EncodeFloats(const std::vector<float>& values) { return Base64::Encode(Bytes(values.data(), values.size() * 4)); }
std::string EncodeInts(const std::vector<int>& values) {
    // Copying to a fixed 32-bit type guarantees the four bytes per index that the size below
    // counts on.
    std::vector<std::int32_t> v(values.begin(), values.end());
    return Base64::Encode(Bytes(v.data(), v.size() * 4));
}
std::string EncodeImage(const Image& image) { return Base64::Encode(ImageCodec::EncodePng(image)); }

// Turns a part into its stored form without changing it; the mirroring and the reversed winding
// have to be applied together.
Json PartJson(const PartBuild& part) {
    std::vector<int> tri(part.triangles.size());
    // The mirror of x turns the winding; the reader turns it back.
    for (std::size_t t = 0; t + 2 < tri.size(); t += 3) {
        // Swapping the outer corners is enough to reverse a triangle: (0, 1, 2) is written as (2,
        // 1, 0).
        tri[t] = part.triangles[t + 2];
        tri[t + 1] = part.triangles[t + 1];
        tri[t + 2] = part.triangles[t];
    }
    std::vector<float> uv;
    for (Vector2 t : part.uv) uv.insert(uv.end(), {t.x, t.y});
    Json j{{"name", part.name},
           {"pos", EncodeFloats(Mirrored(part.positions))},
           {"normal", EncodeFloats(Mirrored(part.normals))},
           {"tri", EncodeInts(tri)},
           {"uv", EncodeFloats(uv)},
           {"material", part.material}};
    // Optional arrays are left out when empty, so a missing key means the part has none. Colour
    // holds four bytes per vertex.
    if (!part.rgba.empty()) j["color"] = EncodeBytes(part.rgba);
    if (!part.anchor.empty()) j["anchor"] = EncodeFloats(part.anchor);
    if (!part.shapes.empty()) {
        j["shapes"] = Json::array();
        for (const ShapeBuild& s : part.shapes)
            j["shapes"].push_back({{"name", s.name}, {"delta", EncodeFloats(Mirrored(s.delta))}, {"normal", EncodeFloats(Mirrored(s.normal))}});
    }
    return j;
}

// The skin, eye and lash pictures are embedded, while groom parts carry only a texture name. Any
// code other than L gets the brown iris.
Json Archive(const std::string& code, const std::vector<PartBuild>& parts) {
    Color iris = code == "L" ? Color(0.5f, 0.72f, 0.95f, 1) : Color(0.45f, 0.25f, 0.15f, 1);
    Json a{{"version", 1}, {"code", code}, {"skin", EncodeImage(SkinImage())}, {"eye", EncodeImage(EyeImage(iris))},
           {"lash", EncodeImage(LashImage())}, {"parts", Json::array()}};
    for (const PartBuild& p : parts) a["parts"].push_back(PartJson(p));
    return a;
}

bool WriteGzip(const std::filesystem::path& file, const std::string& text) {
    auto gz = Gzip::Compress(Bytes(text.data(), text.size()), 9);
    return FileUtil::WriteAtomically(file, std::span<const std::uint8_t>(gz));
}

bool WriteArchive(const std::filesystem::path& file, const Json& archive) { return WriteGzip(file, archive.dump()); }

// A new id also needs a branch in RunnerCode and RunnerHead; both treat whatever they don't
// recognise as rose.
std::vector<std::string> RunnerIds() { return {"snow", "seraphina", "rose"}; }

std::string RunnerCode(const std::string& id) {
    if (id == "snow") return "L";
    return id == "seraphina" ? "S" : "R";
}

std::vector<PartBuild> RunnerHead(const std::string& id) {
    if (id == "snow") return SnowHead();
    if (id == "seraphina") return PlainHead(Color(0.93f, 0.8f, 0.45f, 1), 0.16f);
    return PlainHead(Color(0.55f, 0.12f, 0.2f, 1), 0.09f);
}

bool WriteRunnerHeads(const std::filesystem::path& assets) {
    bool ok = true;
    for (const std::string& id : RunnerIds()) {
        std::filesystem::path folder = assets / "CastHeads" / id;
        // An existing folder is fine, but a failure here throws instead of turning ok false.
        std::filesystem::create_directories(folder);
        // Once a write has failed, the short circuit skips building and writing everything after
        // it, though the loop still creates the remaining folders.
        ok = ok && WriteArchive(folder / (id + ".casthead"), Archive(RunnerCode(id), RunnerHead(id)));
        if (id == "snow") {
            ok = ok && WriteImage(folder / "SilverWaves.png", StrandImage(70)) &&
                 WriteImage(folder / "FairyCurtains.png", StrandImage(45));
        } else {
            ok = ok && WriteImage(folder / "Bob.png", StrandImage(55));
        }
    }
    return ok;
}

// The names must stay the same as those WriteHostile uses, since nothing ties the two lists
// together but the spelling.
std::vector<Hostile> HostileFiles() {
    return {{"bad-padding.casthead", "a base64 array with padding in its middle"},
            {"index-past-vertices.casthead", "a triangle naming a vertex past the part's count"},
            {"huge-image.casthead", "a skin picture whose header declares 16384 x 16384"},
            {"gigabyte-of-zeros.casthead", "a gzip stream of a gigabyte of zeros"},
            {"spaces-past-the-cap.casthead", "128 MiB of blanks, past the inflate cap"},
            {"version-2.casthead", "a well-formed head of format version 2"},
            {"nan-vertex.casthead", "a vertex position that is not a number"}};
}

namespace {

// One triangle, the smallest head the reader accepts.
Json TinyHead() {
    PartBuild p;
    p.name = "chip";
    p.Add(Vector3(0, 0, 0), Vector3(0, 0, 1), Vector2(0, 0));
    p.Add(Vector3(1, 0, 0), Vector3(0, 0, 1), Vector2(1, 0));
    p.Add(Vector3(0, 1, 0), Vector3(0, 0, 1), Vector2(0, 1));
    // These are the indices the three Add calls produced, wound so that the face looks along +z
    // like the normals.
    p.triangles = {0, 1, 2};
    p.material = Surface("skin");
    return Archive("T", {p});
}

// Megabytes of one byte deflated piece by piece, so the tool itself never holds them.
bool WriteBomb(const std::filesystem::path& file, std::uint8_t fill, int megabytes) {
    z_stream z{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own
    // wrapper.
    if (deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    // One block of the fill byte is fed again for each megabyte, so only the compressed output
    // grows in memory.
    std::vector<std::uint8_t> zeros(1 << 20, fill), out(1 << 16), gz;
    for (int mb = 0; mb < megabytes; ++mb) {
        z.next_in = zeros.data();
        z.avail_in = static_cast<uInt>(zeros.size());
        // Only the last block ends the stream, so megabytes must be at least 1 for a complete
        // file.
        int flush = mb == megabytes - 1 ? Z_FINISH : Z_NO_FLUSH;
        // A full output buffer may mean more is pending, so deflate runs again until it leaves
        // room; by then it has taken the whole block.
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            deflate(&z, flush);
            gz.insert(gz.end(), out.data(), out.data() + (out.size() - z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return FileUtil::WriteAtomically(file, std::span<const std::uint8_t>(gz));
}

}  // namespace

bool WriteHostile(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    bool ok = true;
    // Each JSON case begins from a fresh head, so one case's damage does not carry into the next.
    Json a = TinyHead();
    // The text is twelve characters long, a multiple of four, so a length check alone would not
    // catch the misplaced padding.
    a["parts"][0]["pos"] = "AAAA=AAAAAAA";
    ok = ok && WriteArchive(folder / "bad-padding.casthead", a);

    a = TinyHead();
    // The part has vertices 0 to 2, so 3 is the first index out of range.
    a["parts"][0]["tri"] = EncodeInts({0, 1, 3});
    ok = ok && WriteArchive(folder / "index-past-vertices.casthead", a);

    a = TinyHead();
    auto png = ImageCodec::EncodePng(SkinImage());
    // IHDR width and height, big-endian, right after the signature and chunk head.
    for (int at : {16, 20}) {
        // The four bytes 00 00 40 00 read as 0x4000 = 16384. The signature takes 8 bytes and the
        // chunk's length and type 8 more, which puts width at 16 and height at 20. The pixel data
        // is still that of a 32 x 32 picture.
        png[at] = 0;
        png[at + 1] = 0;
        png[at + 2] = 0x40;
        png[at + 3] = 0;
    }
    a["skin"] = Base64::Encode(png);
    ok = ok && WriteArchive(folder / "huge-image.casthead", a);

    ok = ok && WriteBomb(folder / "gigabyte-of-zeros.casthead", 0, 1024);
    // Blank text is valid JSON padding, so only the inflate cap stops this one.
    ok = ok && WriteBomb(folder / "spaces-past-the-cap.casthead", ' ', 128);

    a = TinyHead();
    a["version"] = 2;
    ok = ok && WriteArchive(folder / "version-2.casthead", a);

    a = TinyHead();
    // JSON has no number for NaN, but base64 of the raw bytes carries it through. The nine values
    // are three vertices, and the fourth is the x of the second one.
    a["parts"][0]["pos"] = EncodeFloats({0, 0, 0, std::numeric_limits<float>::quiet_NaN(), 0, 0, 0, 1, 0});
    ok = ok && WriteArchive(folder / "nan-vertex.casthead", a);
    return ok;
}

}  // namespace vestrel::castheadgen
