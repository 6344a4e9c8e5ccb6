/*
 * Checks that the model loader refuses malformed glTF with a useful reason, and that it tolerates
 * what a model can do without. Most tests take the small valid triangle document, change one thing
 * in its JSON and load it from memory, so a refusal can be traced to that change. Path rules need
 * real files and use a temporary folder instead. Cases that must load stand beside the refusals,
 * so a loader that rejected everything would fail too.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "engine/model/test/ModelTestSupport.h"
#include "engine/model/testkit/GltfWriter.h"
#include "engine/render/Material.h"

using namespace vestrel;
using vestrel::test::Bytes;
using vestrel::test::ModelTest;
using vestrel::test::Triangle;

namespace {
// Serializes the document and loads it as a file's bytes, so the JSON parser is exercised as well.
// The folder is what relative uris resolve against; tests whose data is embedded leave it empty.
std::shared_ptr<Model> FromJson(const Json& doc, std::string* error, const std::filesystem::path& folder = {}) {
    auto bytes = Bytes(doc);
    return Model::LoadFromMemory(bytes, folder, "fixture", error);
}
}  // namespace

// The other tests spoil or extend this document, so their results mean little unless it loads
// untouched.
TEST_F(ModelTest, TheTriangleFixtureLoads) {
    std::string error;
    auto m = FromJson(Triangle(), &error);
    ASSERT_TRUE(m) << error;
    EXPECT_EQ(m->meshes()[0]->vertexCount(), 3);
}

// One material per primitive over the same accessors is how multi-material
// meshes are usually written: the vertices are read once, the submeshes index
// them, and a primitive with accessors of its own still gets its own run.
TEST_F(ModelTest, PrimitivesOverTheSameAccessorsShareTheirVertices) {
    Json doc = Triangle();
    // A copy, so the edits below leave the document alone until the three primitives are put back
    // together.
    Json first = doc["meshes"][0]["primitives"][0];
    doc["materials"] = {{{"name", "A"}}, {{"name", "B"}}};
    first["material"] = 0;
    Json second = first;
    second["material"] = 1;
    Json own = first;
    own.erase("indices");  // the same positions, but drawn in order: a separate primitive
    // Accessor 0 serves as the normals too, which spares a new buffer. The attribute set now
    // differs from that of the first two primitives, so the vertices cannot be shared.
    own["attributes"]["NORMAL"] = 0;
    doc["meshes"][0]["primitives"] = {first, second, own};
    std::string error;
    auto m = FromJson(doc, &error);
    ASSERT_TRUE(m) << error;
    const auto& mesh = m->meshes()[0];
    // Three vertices shared by the first two primitives and three for the last; without sharing
    // there would be nine.
    EXPECT_EQ(mesh->vertexCount(), 6);
    ASSERT_EQ(mesh->subMeshCount(), 3);
    EXPECT_EQ(mesh->GetTriangles(0), mesh->GetTriangles(1));
    // The shared run holds vertices 0 to 2 and the separate one starts at 3, so the third
    // submesh's indices must be shifted by 3.
    for (int t : mesh->GetTriangles(1)) EXPECT_LT(t, 3);
    for (int t : mesh->GetTriangles(2)) EXPECT_GE(t, 3);
}

// Each file is refused with a reason that names what is wrong, before
// anything reads out of bounds or allocates what the file asks.
TEST_F(ModelTest, BadFilesAreRefusedWithAClearError) {
    // Each row breaks one thing, and its reason is a fragment of the expected message. For
    // example, four positions of 12 bytes need 48 bytes where the view has 36, and a stride of 4
    // is shorter than one position.
    struct Case {
        const char* what;
        void (*spoil)(Json&);
        const char* reason;
    } cases[] = {
        {"accessor index out of range", [](Json& d) { d["meshes"][0]["primitives"][0]["attributes"]["POSITION"] = 7; }, "missing accessor 7"},
        {"accessor past its view", [](Json& d) { d["accessors"][0]["count"] = 4; }, "reads past its buffer view"},
        {"view past its buffer", [](Json& d) { d["bufferViews"][1]["byteLength"] = 600; }, "past the end of its buffer"},
        {"index past the vertices", [](Json& d) {
             // The index data stays as it was, so only a check of the index values against the
             // vertex count can catch this.
             d["accessors"][0]["count"] = 2;  // the third index (2) now has no vertex
         }, "holds index 2 of only 2 vertices"},
        {"absurd count", [](Json& d) { d["accessors"][0]["count"] = 4000000000u; }, "more than"},
        {"bad stride", [](Json& d) { d["bufferViews"][0]["byteStride"] = 4; }, "bad byte stride"},
        {"wrong accessor type", [](Json& d) { d["accessors"][0]["type"] = "VEC2"; }, "wrong type"},
        {"node loop", [](Json& d) {
             // Each node has exactly one parent here, so counting parents finds nothing wrong; the
             // loop shows only when the ancestors are followed.
             d["nodes"] = Json::array({{{"name", "A"}, {"children", {1}}}, {{"name", "B"}, {"children", {0}}}});
         }, "its own ancestor"},
        {"node its own child", [](Json& d) { d["nodes"][0]["children"] = {0}; }, "more than one parent"},
        {"missing mesh", [](Json& d) { d["nodes"][0]["mesh"] = 3; }, "missing mesh 3"},
        {"missing skin", [](Json& d) { d["nodes"][0]["skin"] = 0; }, "missing skin 0"},
        {"sparse accessor", [](Json& d) {
             d["accessors"][0]["sparse"] = {{"count", 1}, {"indices", {{"bufferView", 1}, {"componentType", 5123}}}, {"values", {{"bufferView", 0}}}};
         }, "sparse"},
        {"deep nesting", [](Json& d) {
             // Extras may hold any JSON, so the depth alone is at fault. Each pass wraps the
             // previous value in one more array, 200 in all.
             Json deep = 1;
             for (int i = 0; i < 200; ++i) deep = Json::array({deep});
             d["nodes"][0]["extras"] = deep;
         }, "nests deeper"},
    };
    for (const Case& c : cases) {
        // A fresh document for each case, so that one spoiling does not leak into the next.
        Json doc = Triangle();
        c.spoil(doc);
        std::string error;
        EXPECT_EQ(FromJson(doc, &error), nullptr) << c.what;
        // A null result alone could come from some other check, so the message has to match as
        // well.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

TEST_F(ModelTest, BytesThatAreNotGltfAreRefused) {
    struct Case {
        const char* what;
        // A std::string can carry the zero bytes of a binary header, where a plain C string would
        // end at the first.
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"text", "hello, this is not a model"},
        {"a JSON array", "[1, 2, 3]"},
        {"a JSON object without asset", "{\"nodes\": []}"},
        {"a glb header only", std::string("glTF\x02\0\0\0\x0c\0\0\0", 12)},
        {"a glb whose JSON chunk runs past the end", std::string("glTF\x02\0\0\0\x40\0\0\0\xff\xff\0\0JSON{}", 26)},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes(c.bytes.begin(), c.bytes.end());
        std::string error;
        EXPECT_EQ(Model::LoadFromMemory(bytes, {}, "fixture", &error), nullptr) << c.what;
        // Only the presence of a reason is required here, not its wording.
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

// A picture is not essential to a model: the load succeeds, the material has no main texture, and
// a warning tells the user.
TEST_F(ModelTest, MissingImageLeavesTheMaterialWithoutAMap) {
    Json doc = Triangle();
    doc["images"] = {{{"uri", "NoSuchPicture.png"}}};
    doc["textures"] = {{{"source", 0}}};
    doc["materials"] = {{{"name", "Painted"}, {"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}}};
    doc["meshes"][0]["primitives"][0]["material"] = 0;
    std::string error;
    auto m = FromJson(doc, &error, VESTREL_TEST_DATA);
    ASSERT_TRUE(m) << error;
    EXPECT_EQ(m->materials()[0]->mainTexture(), nullptr);
    bool named = false;
    // One warning has to hold both the material's name and the word "missing"; two separate
    // warnings with one each do not count.
    for (const auto& w : warnings) named = named || (w.find("Painted") != std::string::npos && w.find("missing") != std::string::npos);
    EXPECT_TRUE(named);

    // An image in a buffer view that runs past its buffer is missing too, not read.
    doc["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", 40}, {"byteLength", 4000}});
    // View 2 is the one just appended after the fixture's two. It would end at byte 4040, far
    // beyond the triangle's data.
    doc["images"] = {{{"bufferView", 2}, {"mimeType", "image/png"}}};
    m = FromJson(doc, &error);
    ASSERT_TRUE(m) << error;
    EXPECT_EQ(m->materials()[0]->mainTexture(), nullptr);
}

// A buffer uri may name a file in the model's folder, but not climb out of it or be absolute.
TEST_F(ModelTest, ExternalPathsMayNotLeaveTheModelsFolder) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / "vestrel-model-test";
    fs::create_directories(dir / "model");
    {
        // Both files exist with the same 44 bytes, so a refusal cannot be put down to a missing or
        // short file. Each temporary stream closes at the end of its statement, which flushes the
        // data before any load.
        std::ofstream(dir / "outside.bin", std::ios::binary) << std::string(44, '\0');
        std::ofstream(dir / "model" / "inside.bin", std::ios::binary) << std::string(44, '\0');
    }
    // The last path starts with a folder name, so looking only at its beginning would miss it;
    // once its dots are resolved it points at outside.bin.
    for (const char* uri : {"../outside.bin", "/etc/hostname", "model/../../outside.bin"}) {
        Json doc = Triangle();
        doc["buffers"][0]["uri"] = uri;
        std::ofstream(dir / "model" / "m.gltf") << doc.dump();
        std::string error;
        EXPECT_EQ(Model::LoadFromFile(dir / "model" / "m.gltf", &error), nullptr) << uri;
        EXPECT_FALSE(error.empty()) << uri;
    }
    // The counterpart: the same document with a uri inside the folder has to load, which shows
    // that external buffers work at all.
    Json doc = Triangle();
    doc["buffers"][0]["uri"] = "inside.bin";
    std::ofstream(dir / "model" / "m.gltf") << doc.dump();
    std::string error;
    EXPECT_TRUE(Model::LoadFromFile(dir / "model" / "m.gltf", &error)) << error;
    // The checks above are EXPECTs, which carry on after a failure, so the folder is removed even
    // then.
    fs::remove_all(dir);
}

// Numbers finite as doubles but past the float range (or past any real
// model's scale) never load as infinity: a default stands in for a material
// or weight setting, and geometry that could not be skinned finitely is refused.
TEST_F(ModelTest, NumbersPastTheFloatRangeNeverLoadAsInfinity) {
    std::string error;
    {
        Json doc = Triangle();
        // Accessor 0 doubles as the shape's offsets, giving the mesh the one blend shape that the
        // weight below belongs to.
        doc["meshes"][0]["primitives"][0]["targets"] = {{{"POSITION", 0}}};
        // This fits a float, but on the 0 to 100 scale of blend-shape weights it becomes -1e39,
        // past the float limit of about 3.4e38.
        doc["meshes"][0]["weights"] = {-1e37};
        doc["materials"] = {{{"alphaMode", "MASK"}, {"alphaCutoff", 1e39}}};
        doc["meshes"][0]["primitives"][0]["material"] = 0;
        auto m = FromJson(doc, &error);
        ASSERT_TRUE(m) << error;
        ASSERT_EQ(m->nodes()[0].blendShapeWeights.size(), 1u);
        EXPECT_EQ(m->nodes()[0].blendShapeWeights[0], 0.0f);
        // 0.5 is glTF's default alpha cutoff.
        EXPECT_EQ(m->materials()[0]->GetFloat("_Cutoff"), 0.5f);
    }
    // A vertex of 1.8e34 and an inverse bind matrix near 1e29 are finite
    // floats, yet skin to infinity.
    struct Case {
        // At most one value is out of line in each row, and the others stay at 1. A vertex of
        // 1.8e34 under a plain bind matrix would still skin finitely, so each input has to be
        // bounded by itself, whatever it is combined with.
        const char* what;
        float position;
        float bind;
        int weightType;  // 5126 float, 5125 unsigned int
        const char* reason;
    } cases[] = {
        {"a huge vertex", 1.8e34f, 1, 5126, "POSITION: accessor 0 holds a value that is not finite or beyond"},
        {"a huge bind matrix", 1, 1e29f, 5126, "inverseBindMatrices"},
        {"unsigned-int weights", 1, 1, 5125, "WEIGHTS_0 are neither floats"},
        {"a sound skin", 1, 1, 5126, nullptr},
    };
    for (const Case& c : cases) {
        // Positions (36 bytes), indices (8), joints (12), weights (48), one bind matrix (64).
        std::vector<std::uint8_t> bin(168, 0);
        const float pos[9] = {0, 0, 0, c.position, 0, 0, 0, 1, 0};
        const std::uint16_t idx[3] = {0, 1, 2};
        std::memcpy(bin.data(), pos, 36);
        // Three indices fill 6 of their 8 bytes; the 2 left over keep what follows on a multiple
        // of four.
        std::memcpy(bin.data() + 36, idx, 6);
        for (int v = 0; v < 3; ++v) {
            if (c.weightType == 5126) {
                const float w = 1;
                std::memcpy(bin.data() + 56 + 16 * v, &w, 4);
            } else {
                const std::uint32_t w = 1000000;
                // Both weight types take 4 bytes, so the layout is the same for each case. Only
                // the first of a vertex's four weights is set; vertex 2 has its own at 56 + 32 =
                // 88.
                std::memcpy(bin.data() + 56 + 16 * v, &w, 4);
            }
        }
        // A uniform scale with no translation reads the same by rows or by columns.
        float bind[16] = {c.bind, 0, 0, 0, 0, c.bind, 0, 0, 0, 0, c.bind, 0, 0, 0, 0, 1};
        std::memcpy(bin.data() + 104, bind, 64);
        Json doc = Triangle();
        doc["buffers"][0] = {{"byteLength", 168}, {"uri", "data:application/octet-stream;base64," + modelgen::Base64(bin)}};
        // The three views appended here become 2, 3 and 4, and so do the accessors after them. The
        // attributes and the skin below use those numbers, so the order matters.
        doc["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", 44}, {"byteLength", 12}});
        doc["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", 56}, {"byteLength", 48}});
        doc["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", 104}, {"byteLength", 64}});
        doc["accessors"].push_back({{"bufferView", 2}, {"componentType", 5121}, {"count", 3}, {"type", "VEC4"}});
        doc["accessors"].push_back({{"bufferView", 3}, {"componentType", c.weightType}, {"count", 3}, {"type", "VEC4"}});
        doc["accessors"].push_back({{"bufferView", 4}, {"componentType", 5126}, {"count", 1}, {"type", "MAT4"}});
        // The fixture's bounds describe its own positions, not the ones written above.
        doc["accessors"][0].erase("max");
        doc["accessors"][0].erase("min");
        doc["meshes"][0]["primitives"][0]["attributes"]["JOINTS_0"] = 2;
        doc["meshes"][0]["primitives"][0]["attributes"]["WEIGHTS_0"] = 3;
        // Node 1 is the skin's only joint, and both nodes are scene roots.
        doc["nodes"] = {{{"name", "Tri"}, {"mesh", 0}, {"skin", 0}}, {{"name", "Bone"}}};
        doc["skins"] = {{{"joints", {1}}, {"inverseBindMatrices", 4}}};
        doc["scenes"][0]["nodes"] = {0, 1};
        auto m = FromJson(doc, &error);
        // The sound skin has to load, which proves the hand-built buffer right and ties the other
        // refusals to the value each row changes.
        if (!c.reason) {
            EXPECT_TRUE(m) << c.what << ": " << error;
            continue;
        }
        EXPECT_EQ(m, nullptr) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}
