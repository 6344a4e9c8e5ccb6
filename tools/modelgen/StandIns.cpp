/*
 * Builds two glTF documents from numbers in the code: a small skinned and animated figure, and a
 * lumpy rock made from a sphere grid. Each function fills a fresh GltfWriter and returns it, and
 * the caller chooses the file format and saves it. Data goes in first, and the index each Add call
 * on it returns is placed in the mesh, skin or animation that uses it. Meshes, materials and
 * nodes, though, refer to one another by literal numbers that follow the order of the Add calls,
 * so adding one in the middle means renumbering those after it.
 */
#include "tools/modelgen/StandIns.h"

#include <cmath>

namespace vestrel::modelgen {

// The figure, in glTF's own space (front along +z, the figure's right along -x):
//   Figure (root, extras)
//     Hips (joint 0, at the origin)
//       Spine (joint 1, 1 m above the hips)
//     Body (skinned): a strip 0.2 m wide from y 0 to 2 facing +z; the rows at
//           y 0 and 1 follow Hips, the row at y 2 follows Spine. Blend shapes
//           "Smile" (top row +0.5 m in y) and "Frown"; default weights 0.25, 0.
//           A second primitive (32-bit indices) is a badge triangle.
//     RightMarker at (-0.5, 1, 0), the figure's right, with a textured triangle and extras
//     Hat, placed by a matrix: (0, 2.2, 0.1), turned 90 degrees about y, scale 2
// Clips: "Wave" (Spine rotation linear to 90 degrees about z over 1 s, Hips
// translation stepped at 0, 0.5, 1 s to x 0, 1, 2, Hips scale as a cubic
// spline 1 to 2 with out-tangent 2, Body weights linear 0 to (1, 0.5)) and
// "Idle" (one key).
GltfWriter TestFigure(const std::vector<std::uint8_t>& skinPng, bool embedImage) {
    GltfWriter w;
    using Json = GltfWriter::Json;
    const float h = 0.1f;
    std::vector<float> pos = {-h, 0, 0, h, 0, 0, -h, 1, 0, h, 1, 0, -h, 2, 0, h, 2, 0};
    std::vector<float> nrm(18, 0), uv;
    for (int i = 0; i < 6; ++i) nrm[3 * i + 2] = 1;
    // Column i % 2 gives u, and row i / 2 (a whole number) gives v in halves: vertex 3 is column
    // 1, row 1, so (1, 0.5).
    for (int i = 0; i < 6; ++i) uv.insert(uv.end(), {float(i % 2), float(i / 2) / 2.0f});
    std::vector<float> tan;
    for (int i = 0; i < 6; ++i) tan.insert(tan.end(), {1, 0, 0, 1});
    // Four joint slots per vertex: the first 16 values put vertices 0 to 3 on joint 0, the last 8
    // put vertices 4 and 5 on joint 1. The weights below use the first slot only.
    std::vector<std::uint8_t> joints = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    std::vector<float> weights = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    std::vector<float> smile(18, 0), frown(18, 0);
    // The index is vertex * 3 + axis: 13 and 16 are the y of vertices 4 and 5, the top row; 1 and
    // 4 below are the y of vertices 0 and 1, the bottom row.
    smile[13] = smile[16] = 0.5f;
    frown[1] = frown[4] = -0.25f;
    // Counter-clockwise seen from the front (+z), as glTF wants front faces.
    std::vector<std::uint16_t> strip = {0, 1, 3, 0, 3, 2, 2, 3, 5, 2, 5, 4};
    int aPos = w.AddFloats(pos, "VEC3", true, 34962);
    Json attrs = {{"POSITION", aPos}, {"NORMAL", w.AddFloats(nrm, "VEC3")}, {"TANGENT", w.AddFloats(tan, "VEC4")},
                  {"TEXCOORD_0", w.AddFloats(uv, "VEC2")}, {"JOINTS_0", w.AddJoints(joints)},
                  {"WEIGHTS_0", w.AddFloats(weights, "VEC4")}};
    // Targets hold offsets from the base positions. Their order must match targetNames and the
    // default weights on the mesh.
    Json targets = Json::array({{{"POSITION", w.AddFloats(smile, "VEC3", true)}}, {{"POSITION", w.AddFloats(frown, "VEC3", true)}}});
    // Lies 1 cm in front of the strip, so the two surfaces don't fight for the same depth.
    std::vector<float> badge = {0, 1.5f, 0.01f, 0.05f, 1.5f, 0.01f, 0, 1.55f, 0.01f};
    Json badgeAttrs = {{"POSITION", w.AddFloats(badge, "VEC3", true)},
                       {"NORMAL", w.AddFloats({0, 0, 1, 0, 0, 1, 0, 0, 1}, "VEC3")},
                       {"TANGENT", w.AddFloats({1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1}, "VEC4")},
                       {"JOINTS_0", w.AddJoints({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
                       {"WEIGHTS_0", w.AddFloats({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4")}};
    // glTF wants the same number of morph targets on each primitive of a mesh, so the badge
    // carries two that move nothing: 3 vertices of 3 zeros each.
    Json zeroTargets = Json::array({{{"POSITION", w.AddFloats(std::vector<float>(9, 0), "VEC3", true)}},
                                    {{"POSITION", w.AddFloats(std::vector<float>(9, 0), "VEC3", true)}}});
    w.Add("meshes", {{"name", "Body"},
                     {"primitives", Json::array({{{"attributes", attrs}, {"indices", w.AddIndices16(strip)}, {"material", 0}, {"targets", targets}},
                                                 {{"attributes", badgeAttrs}, {"indices", w.AddIndices32({0, 1, 2})}, {"material", 1}, {"targets", zeroTargets}}})},
                     {"weights", {0.25, 0.0}},
                     {"extras", {{"targetNames", {"Smile", "Frown"}}}}});
    // This mesh has neither indices nor normals: the three vertices are drawn in the order they
    // stand.
    std::vector<float> marker = {0, 0, 0, 0.1f, 0, 0, 0, 0.1f, 0};
    w.Add("meshes", {{"name", "Marker"},
                     {"primitives", Json::array({{{"attributes", {{"POSITION", w.AddFloats(marker, "VEC3", true)},
                                                                  {"TEXCOORD_0", w.AddFloats({0, 0, 1, 0, 0, 1}, "VEC2")}}},
                                                  {"material", 2}}})}});

    // The primitives name these by position: 0 Skin, 1 Badge, 2 Marker.
    w.Add("materials", {{"name", "Skin"}, {"pbrMetallicRoughness", {{"baseColorFactor", {0.8, 0.5, 0.4, 1.0}}, {"metallicFactor", 0.0}, {"roughnessFactor", 0.7}}}});
    w.Add("materials", {{"name", "Badge"}, {"pbrMetallicRoughness", {{"baseColorFactor", {1.0, 1.0, 1.0, 0.5}}}}, {"alphaMode", "BLEND"},
                        {"doubleSided", true}, {"emissiveFactor", {1.0, 0.5, 0.0}}});
    // The cutoff differs from glTF's default of 0.5, so a loader that drops the value gives a
    // different result.
    w.Add("materials", {{"name", "Marker"}, {"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}, {"alphaMode", "MASK"}, {"alphaCutoff", 0.3}});
    w.Add("samplers", {{"magFilter", 9729}, {"minFilter", 9987}});
    Json image = {{"name", "FigureSkin"}};
    // Without embedding, skinPng goes unused here and the picture must be saved as FigureSkin.png
    // beside the .gltf file, since the uri is relative to it.
    if (embedImage) {
        image["bufferView"] = w.AddBytes(skinPng);
        image["mimeType"] = "image/png";
    } else {
        image["uri"] = "FigureSkin.png";
    }
    w.Add("images", image);
    w.Add("textures", {{"sampler", 0}, {"source", 0}});

    // Sine and cosine of 45 degrees, about 0.7071: the quaternion (0, 0, s, s) is a turn of 90
    // degrees about z.
    const float s = std::sqrt(0.5f);
    // Node numbers follow this order: 0 Figure, 1 Hips, 2 Spine, 3 Body, 4 RightMarker, 5 Hat. The
    // children lists, the skin and the animation channels rely on them.
    w.Add("nodes", {{"name", "Figure"}, {"children", {1, 3, 4, 5}}, {"extras", {{"kind", "test figure"}}}});
    w.Add("nodes", {{"name", "Hips"}, {"children", {2}}});
    w.Add("nodes", {{"name", "Spine"}, {"translation", {0, 1, 0}}});
    w.Add("nodes", {{"name", "Body"}, {"mesh", 0}, {"skin", 0}});
    w.Add("nodes", {{"name", "RightMarker"}, {"mesh", 1}, {"translation", {-0.5, 1, 0}}, {"extras", {{"side", "right"}, {"score", 3}}}});
    // Column-major: rotation 90 degrees about y times scale 2, then the offset.
    w.Add("nodes", {{"name", "Hat"}, {"matrix", {0, 0, -2, 0, 0, 2, 0, 0, 2, 0, 0, 0, 0, 2.2, 0.1, 1}}});
    w.doc["scenes"] = Json::array({{{"nodes", {0}}}});
    w.doc["scene"] = 0;
    // Two column-major matrices, one per joint. Hips rests at the origin and gets the identity;
    // Spine rests at (0, 1, 0), so its matrix moves by -1 in y to undo that.
    std::vector<float> ibm = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1};
    w.Add("skins", {{"joints", {1, 2}}, {"skeleton", 1}, {"inverseBindMatrices", w.AddFloats(ibm, "MAT4")}});

    int t01 = w.AddFloats({0, 1}, "SCALAR", true);
    int t3 = w.AddFloats({0, 0.5f, 1}, "SCALAR", true);
    // A cubic spline stores three values per key: in-tangent, value, out-tangent. The scale
    // therefore has six vectors for two keys, and halfway it is 0.5 * 1 + 0.125 * 2 + 0.5 * 2 =
    // 1.75. The weights store one number per blend shape per key: (0, 0), then (1, 0.5).
    Json samplers = Json::array({
        {{"input", t01}, {"output", w.AddFloats({0, 0, 0, 1, 0, 0, s, s}, "VEC4")}, {"interpolation", "LINEAR"}},
        {{"input", t3}, {"output", w.AddFloats({0, 0, 0, 1, 0, 0, 2, 0, 0}, "VEC3")}, {"interpolation", "STEP"}},
        {{"input", t01}, {"output", w.AddFloats({0, 0, 0, 1, 1, 1, 2, 2, 2, 0, 0, 0, 2, 2, 2, 0, 0, 0}, "VEC3")}, {"interpolation", "CUBICSPLINE"}},
        {{"input", t01}, {"output", w.AddFloats({0, 0, 1, 0.5f}, "SCALAR")}, {"interpolation", "LINEAR"}},
    });
    Json channels = Json::array({{{"sampler", 0}, {"target", {{"node", 2}, {"path", "rotation"}}}},
                                 {{"sampler", 1}, {"target", {{"node", 1}, {"path", "translation"}}}},
                                 {{"sampler", 2}, {"target", {{"node", 1}, {"path", "scale"}}}},
                                 {{"sampler", 3}, {"target", {{"node", 3}, {"path", "weights"}}}}});
    w.Add("animations", {{"name", "Wave"}, {"samplers", samplers}, {"channels", channels}});
    // No interpolation is given for this clip, which in glTF means LINEAR; its single key is the
    // identity rotation.
    int t0 = w.AddFloats({0}, "SCALAR", true);
    w.Add("animations", {{"name", "Idle"},
                         {"samplers", Json::array({{{"input", t0}, {"output", w.AddFloats({0, 0, 0, 1}, "VEC4")}}})},
                         {"channels", Json::array({{{"sampler", 0}, {"target", {{"node", 2}, {"path", "rotation"}}}}})}});
    w.doc["asset"]["extras"] = {{"standIn", true}, {"units", "metres"}};
    return w;
}

// Both counts must be above zero, as they are divisors. Indices are 16-bit, so (segments + 1) *
// (rings + 1) must not exceed 65536; 64 by 32 makes 65 * 33 = 2145 vertices.
GltfWriter BridgeCapeScan(int segments, int rings) {
    GltfWriter w;
    using Json = GltfWriter::Json;
    const float ax = 8.0f, ay = 3.5f, az = 6.0f;  // semi-axes, metres
    const float pi = 3.14159265f;
    std::vector<float> pos, uv;
    for (int r = 0; r <= rings; ++r) {
        float v = static_cast<float>(r) / rings, lat = (v - 0.5f) * pi;
        // Runs one past the last segment: the final column repeats the first one's place but
        // carries u = 4 where the first has 0, so the texture doesn't run backwards across the
        // last strip.
        for (int s = 0; s <= segments; ++s) {
            float u = static_cast<float>(s) / segments, lon = u * 2 * pi;
            // Weathered lumps: a few incommensurate waves over the sphere,
            // periodic in longitude so the seam closes.
            float bump = 0.09f * std::sin(3 * lon + 1.3f) * std::cos(2 * lat) + 0.06f * std::sin(5 * lon - 0.7f + 4 * lat) +
                         0.035f * std::sin(11 * lon + 7 * lat + 0.4f);
            float k = 1.0f + bump;
            float cl = std::cos(lat);
            float y = ay * std::sin(lat) * k;
            // Heights stop at -0.6 * 3.5 = -2.1 m, which cuts the underside flat.
            pos.insert(pos.end(), {ax * cl * std::cos(lon) * k, std::max(y, -0.6f * ay), az * cl * std::sin(lon) * k});
            uv.insert(uv.end(), {u * 4, v * 2});
        }
    }
    std::vector<std::uint16_t> idx;
    const int row = segments + 1;
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // b is the next vertex along the ring, c and d the pair one ring up. With 8 segments a
            // row has 9 vertices, so r = 1, s = 2 gives 11, 12, 20 and 21.
            auto a = static_cast<std::uint16_t>(r * row + s), b = static_cast<std::uint16_t>(a + 1),
                 c = static_cast<std::uint16_t>(a + row), d = static_cast<std::uint16_t>(c + 1);
            // Counter-clockwise seen from outside.
            idx.insert(idx.end(), {a, c, b, b, c, d});
        }
    // Sums the raw cross products of the faces round each vertex. Their length is twice the face's
    // area, so large faces count for more; scaling to length 1 waits until the sum is complete.
    std::vector<float> nrm(pos.size(), 0.0f);
    for (size_t i = 0; i < idx.size(); i += 3) {
        const float* p0 = &pos[3 * idx[i]];
        const float* p1 = &pos[3 * idx[i + 1]];
        const float* p2 = &pos[3 * idx[i + 2]];
        float e1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]}, e2[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
        float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        for (int k = 0; k < 3; ++k)
            for (int c = 0; c < 3; ++c) nrm[3 * idx[i + static_cast<size_t>(k)] + static_cast<size_t>(c)] += n[c];
    }
    for (size_t i = 0; i < nrm.size(); i += 3) {
        float l = std::sqrt(nrm[i] * nrm[i] + nrm[i + 1] * nrm[i + 1] + nrm[i + 2] * nrm[i + 2]);
        // A vertex touched only by faces without area, as can happen at a pole, sums to zero; it
        // gets a normal straight up instead of a division by zero.
        if (l > 0) nrm[i] /= l, nrm[i + 1] /= l, nrm[i + 2] /= l;
        else nrm[i + 1] = 1;
    }
    Json attrs = {{"POSITION", w.AddFloats(pos, "VEC3", true, 34962)}, {"NORMAL", w.AddFloats(nrm, "VEC3")}, {"TEXCOORD_0", w.AddFloats(uv, "VEC2")}};
    w.Add("meshes", {{"name", "BridgeCapeScan"}, {"primitives", Json::array({{{"attributes", attrs}, {"indices", w.AddIndices16(idx)}, {"material", 0}}})}});
    w.Add("materials", {{"name", "BridgeCapeStone"}, {"pbrMetallicRoughness", {{"baseColorFactor", {0.58, 0.56, 0.52, 1.0}}, {"metallicFactor", 0.0}, {"roughnessFactor", 0.9}}}});
    w.Add("nodes", {{"name", "BridgeCapeScan"}, {"mesh", 0}});
    w.doc["scenes"] = Json::array({{{"nodes", {0}}}});
    w.doc["scene"] = 0;
    return w;
}

}  // namespace vestrel::modelgen
