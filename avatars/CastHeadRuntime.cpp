/*
 * Turns a gzip-packed JSON archive into a tree of game objects with meshes, blend shapes, textures
 * and materials. LoadFromFile inflates and parses the text, decodes the three embedded pictures,
 * then hands each part to BuildPart, which checks the arrays, builds the mesh and has Surface make
 * its material. One HeadBuild carries the shared textures, shader and objects through these steps.
 * Failures travel as exceptions, and a guard destroys the partly built tree on the way out.
 * MountCastingHead catches them and puts the starter model in place instead.
 */
#include "avatars/CastHeadRuntime.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <system_error>

#include "engine/core/Color.h"
#include "engine/core/FileUtil.h"
#include "engine/core/GameObject.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/OutsideNumber.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Transform.h"
#include "engine/model/Model.h"
#include "engine/net/Base64.h"
#include "engine/net/GzipInflater.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialFile.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture2D.h"

namespace vestrel {

namespace {

using Kind = CastHeadError::Kind;

// Being noreturn lets callers such as ParseText end on a Fail without returning a value.
[[noreturn]] void Fail(Kind kind, const std::string& message) { throw CastHeadError(kind, message); }

// The lambda takes an unsigned char because std::tolower is undefined for negative values, which a
// plain char above 127 may be.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Field readers: a missing or null key is the empty value; a key of the
// wrong type is refused rather than guessed at.
const Json* Field(const Json& object, const char* key) {
    // The pointer returned points into the object itself, so it is good only while that JSON value
    // lives unchanged.
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

// Since a missing key and an empty string both return empty text, `present` is what tells them
// apart; Required relies on it.
std::string Text(const Json& object, const char* key, bool* present = nullptr) {
    const Json* v = Field(object, key);
    if (present) *present = v != nullptr;
    if (!v) return {};
    if (!v->is_string()) Fail(Kind::InvalidData, std::string("Casting field \"") + key + "\" is not a string");
    return v->get<std::string>();
}

// A base64 field the head cannot do without: absent is the decoder's error.
std::string Required(const Json& object, const char* key) {
    bool present = false;
    std::string s = Text(object, key, &present);
    if (!present) Fail(Kind::Codec, std::string("Missing casting buffer \"") + key + "\"");
    return s;
}

// A missing number reads as 0, while a value that does not convert to a finite float stops the
// load.
float Number(const Json& object, const char* key) {
    const Json* v = Field(object, key);
    if (!v) return 0;
    if (!v->is_number()) Fail(Kind::InvalidData, std::string("Casting field \"") + key + "\" is not a number");
    auto f = OutsideNumber::ToFloat(*v);
    if (!f) Fail(Kind::InvalidData, std::string("Casting field \"") + key + "\" is not finite");
    return *f;
}

bool Flag(const Json& object, const char* key) {
    const Json* v = Field(object, key);
    if (!v) return false;
    if (!v->is_boolean()) Fail(Kind::InvalidData, std::string("Casting field \"") + key + "\" is not true or false");
    return v->get<bool>();
}

const Json* Array(const Json& object, const char* key) {
    const Json* v = Field(object, key);
    if (v && !v->is_array()) Fail(Kind::InvalidData, std::string("Casting field \"") + key + "\" is not an array");
    return v;
}

// Checking here keeps NaN and infinity out of positions, uvs and anchor weights, where no later
// size check would notice them.
std::vector<float> Floats(std::string_view text) {
    std::vector<float> f = CastHeadRuntime::Decode<float>(text);
    for (float x : f)
        if (!std::isfinite(x)) Fail(Kind::InvalidData, "Non-finite value in casting buffer");
    return f;
}

// PNG stores numbers with the highest byte first: 00 00 02 00 gives 512. The casts come before the
// shifts so that a top byte of 0x80 or more does not overflow a signed int.
std::uint32_t Be32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

void Clamped(Texture2D& t) {
    t.SetWrapMode(TextureWrapMode::Clamp);
    t.SetFilterMode(FilterMode::Trilinear);
}

// Decodes a picture into a fresh texture once its header shows a size the
// game accepts; false for anything else.
std::shared_ptr<Texture2D> Picture(const std::vector<std::uint8_t>& bytes, const std::string& name, bool linear) {
    int w = 0, h = 0;
    // The size is read from the header before LoadImage runs, so a small file that declares a huge
    // picture is turned away before its pixels are decoded.
    if (!CastHeadRuntime::ImageSize(bytes, w, h)) return nullptr;
    if (w < 1 || h < 1 || w > CastHeadRuntime::MaxImageSide || h > CastHeadRuntime::MaxImageSide) return nullptr;
    auto t = std::make_shared<Texture2D>(2, 2, TextureFormat::RGBA32, true);
    t->name = name;
    t->sRGB = !linear;
    Clamped(*t);
    if (!t->LoadImage(bytes)) return nullptr;
    return t;
}

std::shared_ptr<Texture2D> DecodeTexture(const std::string& label, const std::string& encoded, bool linear) {
    // An element size of 1 accepts any byte count. A field that is present but empty gives no
    // bytes and fails below like an undecodable picture.
    std::vector<std::uint8_t> bytes = CastHeadRuntime::DecodeBytes(encoded, 1);
    auto t = bytes.empty() ? nullptr : Picture(bytes, label, linear);
    if (!t) Fail(Kind::InvalidData, "Failed decoding embedded texture: " + label);
    return t;
}

// The last component of a name written on any system: folders are dropped,
// so a texture can only ever come from the archive's own folder.
std::string BareName(const std::string& name) {
    // Both separators are searched whatever the platform: "a/b\c.png" becomes "c.png", and a name
    // ending in a separator becomes empty, which FileTexture treats as no texture.
    std::size_t cut = name.find_last_of("/\\");
    std::string bare = cut == std::string::npos ? name : name.substr(cut + 1);
    if (bare == "." || bare == "..") return {};
    return bare;
}

void Blended(Material& m, int queue) {
    m.SetFloat("_SourceBlend", 5);
    m.SetFloat("_DestBlend", 10);
    m.SetFloat("_DepthWrite", 0);
    // The same state under the names the renderer reads.
    m.SetFloat("_SrcBlend", 5);
    m.SetFloat("_DstBlend", 10);
    m.SetFloat("_ZWrite", 0);
    // Tear, lash and soft-alpha surfaces pass 3000, 3001 and 3002, so each see-through kind has
    // its own place in the queue order.
    m.SetRenderQueue(queue);
}

// "_Surface" picks the casting shader's branch, but the renderer also reads
// a non-zero "_Surface" as see-through; opaque kinds say otherwise.
void Opaque(Material& m) {
    m.SetFloat("_SrcBlend", 1);
    m.SetFloat("_DstBlend", 0);
    m.SetFloat("_ZWrite", 1);
    m.SetRenderQueue(RenderQueue::Geometry);
}

// State of one load, passed by reference through BuildPart, Surface and FileTexture. The objects
// are raw pointers that this struct does not destroy; the Detached guard in LoadFromFile does
// that.
struct HeadBuild {
    std::string code;
    std::shared_ptr<Texture2D> skin, eye, lash;
    std::filesystem::path folder;
    std::map<std::string, std::shared_ptr<Texture2D>> files;  // by lower-case path
    Shader* shader = nullptr;
    GameObject* root = nullptr;
    GameObject* groom = nullptr;
};

// An empty name or a missing file returns null, and the surface simply goes without a base map. A
// file that exists but cannot be read or decoded stops the whole load.
std::shared_ptr<Texture2D> FileTexture(HeadBuild& head, const std::string& texture) {
    std::string bare = BareName(texture);
    if (bare.empty()) return nullptr;
    std::filesystem::path path = head.folder / bare;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return nullptr;
    std::string key = Lower(path.string());
    // Parts naming the same picture share one texture, so it is read and decoded once per head.
    if (auto it = head.files.find(key); it != head.files.end()) return it->second;
    std::vector<std::uint8_t> bytes;
    // A failed or oversized read leaves `bytes` empty, which ends in the error below.
    if (auto read = FileUtil::ReadBytes(path, CastHeadRuntime::MaxTextureFileBytes)) bytes = std::move(*read);
    auto t = bytes.empty() ? nullptr : Picture(bytes, std::filesystem::path(bare).stem().string(), false);
    if (!t) Fail(Kind::InvalidData, "Invalid OTA texture: " + path.string());
    head.files.emplace(key, t);
    return t;
}

// Builds the material of one part. The renderer is passed in because a collar also changes a
// setting on it, not just on the material.
std::shared_ptr<Material> Surface(HeadBuild& head, const Json* surface, const std::string& name, Renderer& renderer) {
    static const Json none = Json::object();
    // A part without a material reads from an empty object, so each field takes its default and
    // the empty kind falls to the last branch: opaque, white and untextured.
    const Json& s = surface && surface->is_object() ? *surface : none;
    if (surface && !surface->is_object()) Fail(Kind::InvalidData, "Casting field \"material\" is not an object");
    std::string kind = Text(s, "kind");
    auto m = std::make_shared<Material>(head.shader);
    m->name = name + " surface";

    Color tint(1, 1, 1, 1);
    // A tint with fewer than three entries is ignored and white stays; entries after the third are
    // not read, and alpha is fixed at 1.
    if (const Json* t = Array(s, "tint"); t && t->size() >= 3) {
        float c[3];
        for (int i = 0; i < 3; ++i) {
            if (!(*t)[i].is_number()) Fail(Kind::InvalidData, "Casting field \"tint\" holds a non-number");
            auto f = OutsideNumber::ToFloat((*t)[i]);
            if (!f) Fail(Kind::InvalidData, "Casting field \"tint\" is not finite");
            c[i] = *f;
        }
        tint = Color(c[0], c[1], c[2], 1);
    }
    // This replaces whatever tint the archive gave. Tear surfaces replace theirs too, further
    // down.
    if (kind == "lash") tint = Color(0.055f, 0.038f, 0.042f, 1);
    m->SetColor("_Tint", tint);
    bool twoSided = Flag(s, "twoSided");
    // Lashes and tears get the two-sided setting even when the archive does not ask for it.
    m->SetFloat("_Cull", twoSided || kind == "lash" || kind == "tear" ? 0 : 2);
    m->SetFloat("_Metal", Number(s, "metallic"));
    m->SetFloat("_Gloss", Number(s, "smoothness"));
    m->SetFloat("_Strand", Flag(s, "strand") ? 1 : 0);

    if (kind == "skin" || kind == "collar") {
        // Skin and collar share the one skin picture, and `_IsCollar` is what tells the shader
        // which of them it draws.
        m->SetTexture("_BaseMap", head.skin);
        m->SetFloat("_IsCollar", kind == "collar" ? 1 : 0);
        if (kind == "collar") renderer.shadowCastingMode = ShadowCastingMode::Off;
    } else if (kind == "eye") {
        m->SetFloat("_Surface", 1);
        m->SetTexture("_BaseMap", head.eye);
        // The code is compared without regard to case, so "L" and "l" both get this radius; other
        // heads keep the material's own value.
        if (Lower(head.code) == "l") m->SetFloat("_IrisRadius", 0.172f);
        Opaque(*m);
    } else if (kind == "lash") {
        m->SetFloat("_Surface", 2);
        m->SetTexture("_BaseMap", head.lash);
        Blended(*m, 3001);
    } else if (kind == "tear") {
        m->SetFloat("_Surface", 4);
        m->SetColor("_Tint", Color(0.68f, 0.43f, 0.40f, 1));
        Blended(*m, 3000);
    } else {
        // Every kind not named above ends here, "groom" included. Only this branch takes its
        // texture from a file beside the archive.
        bool soft = Flag(s, "softAlpha");
        m->SetFloat("_Surface", soft ? 5 : 3);
        if (auto t = FileTexture(head, Text(s, "texture"))) m->SetTexture("_BaseMap", t);
        if (soft)
            Blended(*m, 3002);
        else
            Opaque(*m);
    }
    return m;
}

// Decodes and checks all arrays of a part before creating its object, so a count mismatch is found
// before any mesh exists. The vertex count taken from "pos" is the measure for all the others.
void BuildPart(HeadBuild& head, const Json& part) {
    if (!part.is_object()) Fail(Kind::InvalidData, "Casting part is not an object");
    std::string name = Text(part, "name");
    const Json* material = Field(part, "material");
    // A material of the wrong type leaves the kind empty here and is refused later by Surface,
    // once the object already exists; the guard in LoadFromFile then removes it.
    std::string kind = material && material->is_object() ? Text(*material, "kind") : std::string();

    std::vector<Vector3> pos = CastHeadRuntime::Vectors(Required(part, "pos"));
    std::size_t vc = pos.size();
    if (vc > CastHeadRuntime::MaxVertices) Fail(Kind::InvalidData, "Casting part \"" + name + "\" has too many vertices");
    std::vector<Vector3> normals = CastHeadRuntime::Vectors(Required(part, "normal"));
    // The "normal" key must be present but may hold no data; otherwise there must be exactly one
    // normal per vertex.
    if (!normals.empty() && normals.size() != vc)
        Fail(Kind::Index, "Casting part \"" + name + "\" has a normal count unlike its vertex count");
    std::vector<std::int32_t> tri = CastHeadRuntime::Decode<std::int32_t>(Required(part, "tri"));
    if (tri.size() % 3) Fail(Kind::Index, "Casting part \"" + name + "\" has a partial triangle");
    std::vector<int> triangles(tri.size());
    // Each index is tested for being negative before the cast to an unsigned type, and for staying
    // below the vertex count, so the mesh never refers to a vertex it lacks.
    for (std::size_t t = 0; t < tri.size(); t += 3) {
        for (int k = 0; k < 3; ++k)
            if (tri[t + k] < 0 || static_cast<std::size_t>(tri[t + k]) >= vc)
                Fail(Kind::Index, "Casting part \"" + name + "\" has a triangle index past its vertices");
        // Mirroring x turns the winding, so the order flips to stay front-facing.
        triangles[t] = tri[t + 2];
        // The middle index stays and the outer two swap: 4, 5, 6 is stored as 6, 5, 4.
        triangles[t + 1] = tri[t + 1];
        triangles[t + 2] = tri[t];
    }
    std::vector<float> uvf = Floats(Required(part, "uv"));
    // Each vertex takes two floats, so 100 vertices need at least 200; any surplus is ignored.
    if (uvf.size() < 2 * vc) Fail(Kind::Index, "Casting part \"" + name + "\" has fewer uvs than vertices");
    std::vector<Vector2> uv(vc);
    for (std::size_t i = 0; i < vc; ++i) uv[i] = Vector2(uvf[2 * i], uvf[2 * i + 1]);
    std::vector<std::uint8_t> rgba = CastHeadRuntime::DecodeBytes(Text(part, "color"), 1);
    if (!rgba.empty() && rgba.size() < 4 * vc)
        Fail(Kind::Index, "Casting part \"" + name + "\" has fewer colours than vertices");
    // Colours are optional: without them every vertex is white. With them, four bytes per vertex
    // are scaled from 0-255 to 0-1, so 51 becomes 0.2.
    std::vector<Color> colors(vc, Color(1, 1, 1, 1));
    if (!rgba.empty())
        for (std::size_t i = 0; i < vc; ++i)
            colors[i] = Color(rgba[4 * i] / 255.f, rgba[4 * i + 1] / 255.f, rgba[4 * i + 2] / 255.f, rgba[4 * i + 3] / 255.f);
    std::vector<float> anchor = Floats(Text(part, "anchor"));
    if (!anchor.empty() && anchor.size() < vc)
        Fail(Kind::Index, "Casting part \"" + name + "\" has fewer anchor weights than vertices");

    // Holds the decoded shapes until the mesh is there to receive them. Deltas and normals come
    // through Vectors, so they are mirrored in x just like the base positions they are added to.
    struct ShapeData {
        std::string name;
        std::vector<Vector3> delta, normal;
    };
    std::vector<ShapeData> shapes;
    if (const Json* list = Array(part, "shapes")) {
        if (list->size() > CastHeadRuntime::MaxShapes) Fail(Kind::InvalidData, "Casting part \"" + name + "\" has too many shapes");
        for (const Json& s : *list) {
            if (!s.is_object()) Fail(Kind::InvalidData, "Casting shape is not an object");
            ShapeData d{Text(s, "name"), CastHeadRuntime::Vectors(Required(s, "delta")),
                        CastHeadRuntime::Vectors(Required(s, "normal"))};
            // A shape must move every vertex of the part, with zero deltas where nothing changes.
            // Its normals may be left empty.
            if (d.delta.size() != vc || (!d.normal.empty() && d.normal.size() != vc))
                Fail(Kind::Index, "Casting shape \"" + d.name + "\" does not fit its part's vertices");
            shapes.push_back(std::move(d));
        }
    }

    // Groom parts hang under the "Groom" child and all others directly under the head root, so the
    // groom can be handled as a group.
    GameObject* go = GameObject::Create(name, (kind == "groom" ? head.groom : head.root)->transform());
    auto mesh = std::make_shared<Mesh>();
    mesh->name = name;
    // Up to 65535 vertices the highest index is 65534 and 16 bits are enough; larger parts use the
    // wider format.
    mesh->SetIndexFormat(vc >= 65536 ? IndexFormat::UInt32 : IndexFormat::UInt16);
    // The count was saved in `vc` beforehand, because `pos` is moved from here and must not be
    // read again.
    mesh->SetVertices(std::move(pos));
    mesh->SetNormals(std::move(normals));
    mesh->SetTriangles(triangles, 0, false);
    mesh->SetUVs(0, std::move(uv));
    mesh->SetColors(std::move(colors));
    if (!anchor.empty()) {
        std::vector<BoneWeight> weights(vc);
        for (std::size_t i = 0; i < vc; ++i) {
            // Weights are shares of one vertex between two bones.
            float a = std::clamp(anchor[i], 0.f, 1.f);
            weights[i].boneIndex0 = 0;
            weights[i].boneIndex1 = 1;
            // The two weights add up to 1: an anchor of 0.25 gives 0.75 to bone 0 and 0.25 to bone
            // 1.
            weights[i].weight0 = 1 - a;
            weights[i].weight1 = a;
        }
        mesh->SetBoneWeights(std::move(weights));
        // One bind pose for each of the two bone indices used above; adding a bone means extending
        // this list and `bones` below together.
        mesh->SetBindposes({Matrix4x4::identity, Matrix4x4::identity});
    }
    // Only the vectors inside each entry are moved out. The entries stay, so `shapes.empty()`
    // below still gives the right answer.
    for (ShapeData& s : shapes) mesh->AddBlendShapeFrame(s.name, 100, std::move(s.delta), std::move(s.normal));
    mesh->RecalculateBounds();

    Renderer* renderer = nullptr;
    // Only parts with shapes or anchor weights need a skinned renderer; a rigid part gets a plain
    // one.
    if (shapes.empty() && anchor.empty()) {
        go->AddComponent<MeshFilter>()->sharedMesh = mesh;
        renderer = go->AddComponent<MeshRenderer>();
    } else {
        auto* skinned = go->AddComponent<SkinnedMeshRenderer>();
        if (!anchor.empty()) {
            // Both bones start as the head root, so the anchor weights have no visible effect
            // until the second bone is bound to something that moves separately.
            skinned->bones = {head.root->transform(), head.root->transform()};
            skinned->rootBone = head.root->transform();
        }
        skinned->sharedMesh = mesh;
        // Must follow RecalculateBounds, which is what gives the mesh the bounds copied here.
        skinned->localBounds = mesh->bounds();
        skinned->updateWhenOffscreen = true;
        renderer = skinned;
    }
    renderer->SetSharedMaterial(Surface(head, material, name, *renderer));
}

Json ParseText(const std::vector<std::uint8_t>& bytes) {
    // Skips a UTF-8 byte order mark, which would otherwise be counted as part of the text.
    std::size_t skip = bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
    // Nesting is bounded so a hostile file cannot recurse the parser deep.
    Json::parser_callback_t depthCheck = [](int depth, Json::parse_event_t, Json&) {
        // CastHeadError is not a Json::exception, so it passes the catch below and keeps its own
        // message.
        if (depth > CastHeadRuntime::MaxJsonDepth) Fail(Kind::Codec, "Casting head nests too deep");
        return true;
    };
    try {
        return Json::parse(bytes.begin() + static_cast<std::ptrdiff_t>(skip), bytes.end(), depthCheck);
    } catch (const Json::exception& e) {
        Fail(Kind::Codec, std::string("Casting head is not JSON: ") + e.what());
    }
}

// The archive's text, inflated in small pieces within the caps. Text whose
// first character cannot open any JSON value is refused at once, so a bomb of
// zeros costs a few kilobytes of work rather than the whole cap.
std::vector<std::uint8_t> InflateArchive(const std::filesystem::path& path) {
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    // The error code is tested first, since the size means nothing when the query failed.
    if (ec || size > CastHeadRuntime::MaxFileBytes) Fail(Kind::Codec, "Casting head cannot be inflated: too large or unreadable");
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail(Kind::Codec, "Casting head cannot be inflated: cannot open " + path.string());
    GzipInflater inflater(InflateLimits{CastHeadRuntime::MaxFileBytes, CastHeadRuntime::MaxTextBytes});
    std::vector<std::uint8_t> out;
    std::vector<char> buffer(4096);
    bool checked = false;
    // The last read usually comes up short and ends the stream, but the bytes it did get are still
    // fed: a 5000-byte file arrives as 4096 and then 904.
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        auto got = static_cast<std::size_t>(in.gcount());
        if (got > 0 && !inflater.Feed({reinterpret_cast<const std::uint8_t*>(buffer.data()), got}, out))
            Fail(Kind::Codec, "Casting head cannot be inflated: " + inflater.error());
        // Runs after each piece until a character other than white space has appeared, since the
        // first pieces may yield no output or only blanks.
        if (!checked) {
            std::size_t i = out.size() >= 3 && out[0] == 0xEF && out[1] == 0xBB && out[2] == 0xBF ? 3 : 0;
            while (i < out.size() && (out[i] == ' ' || out[i] == '\t' || out[i] == '\n' || out[i] == '\r')) ++i;
            if (i < out.size()) {
                // strchr also matches the string's closing zero, so a zero byte needs its own
                // test.
                if (!std::strchr("{[\"-0123456789tfn", out[i]) || out[i] == 0) Fail(Kind::Codec, "Casting head is not JSON text");
                checked = true;
            }
        }
    }
    // Reaching the end of the file sets the fail bit too, so only the bad bit marks a real read
    // error.
    if (in.bad()) Fail(Kind::Codec, "Casting head cannot be inflated: read error");
    // Called only after all input has been fed, so that a stream which ends too early can be told
    // from a complete one.
    if (!inflater.Finish()) Fail(Kind::Codec, "Casting head cannot be inflated: " + inflater.error());
    return out;
}

// Removes a half-built head unless the build got through.
struct Detached {
    // Null means there is nothing to remove, which is also how LoadFromFile disarms the guard.
    GameObject* root = nullptr;
    ~Detached() {
        if (root) GameObject::DestroyImmediate(root);
    }
};

}  // namespace

std::vector<std::uint8_t> CastHeadRuntime::DecodeBytes(std::string_view text, std::size_t size) {
    ByteResult r = Base64::Decode(text, MaxArrayBytes);
    if (!r.ok()) Fail(Kind::Codec, "Casting buffer is not base64: " + r.error);
    // Zero is tested first because a remainder by zero is undefined. With a size of 4, 12 bytes
    // pass and 10 are refused.
    if (size == 0 || r.bytes.size() % size) Fail(Kind::InvalidData, "Incomplete casting buffer");
    return std::move(r.bytes);
}

std::vector<Vector3> CastHeadRuntime::Vectors(std::string_view text) {
    std::vector<float> f = Floats(text);
    std::vector<Vector3> v(f.size() / 3);
    // The floats 1, 2, 3 become (-1, 2, 3). BuildPart reverses its triangles to match, so the two
    // must change together.
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = Vector3(-f[3 * i], f[3 * i + 1], f[3 * i + 2]);
    return v;
}

bool CastHeadRuntime::ImageSize(const std::vector<std::uint8_t>& b, int& width, int& height) {
    static const std::uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // After the 8-byte signature come a 4-byte length and the chunk type at 12, then width at 16
    // and height at 20, hence the 24 bytes needed.
    if (b.size() >= 24 && std::equal(png, png + 8, b.begin())) {
        if (std::memcmp(b.data() + 12, "IHDR", 4) != 0) return false;
        std::uint32_t w = Be32(b.data() + 16), h = Be32(b.data() + 20);
        // Capped so that a value above the int range does not turn negative; the capped size is
        // still far beyond MaxImageSide and is refused by Picture.
        width = static_cast<int>(std::min<std::uint32_t>(w, 1u << 30));
        height = static_cast<int>(std::min<std::uint32_t>(h, 1u << 30));
        return true;
    }
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return false;
    // JPEG: walk the marker segments to the first frame header.
    std::size_t i = 2;
    while (i + 4 <= b.size()) {
        if (b[i] != 0xFF) return false;
        std::uint8_t marker = b[i + 1];
        // A marker may be preceded by extra 0xFF fill bytes, so the walk moves one byte and looks
        // again.
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        // These markers stand alone without a length field; reading one would take the next
        // marker's bytes for a length.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;
            continue;
        }
        std::size_t len = (std::size_t(b[i + 2]) << 8) | b[i + 3];
        // The length counts its own two bytes, so less than 2 is malformed. A length of 16 moves
        // the walk on by 18, marker included.
        if (len < 2) return false;
        // C4, C8 and CC lie within the range of frame headers but are not frames, so they are
        // skipped like other segments.
        bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Height sits at offsets 5-6 and width at 7-8 from the marker, after the length and
            // the precision byte, so nine bytes must be there.
            if (i + 9 > b.size()) return false;
            height = (b[i + 5] << 8) | b[i + 6];
            width = (b[i + 7] << 8) | b[i + 8];
            return true;
        }
        i += 2 + len;
    }
    return false;
}

Shader* CastHeadRuntime::ResolveShader() {
    if (auto m = MaterialFile::Load("Performers/CastingAuditionShader"); m && m->shader()) return m->shader();
    return Shader::Find("Vestrel/Casting studio");
}

GameObject* CastHeadRuntime::LoadFromFile(const std::filesystem::path& castheadPath, Transform* parent) {
    std::error_code ec;
    if (castheadPath.empty() || !std::filesystem::is_regular_file(castheadPath, ec))
        Fail(Kind::FileNotFound, "Missing OTA casthead file: " + castheadPath.string());
    Json archive;
    archive = ParseText(InflateArchive(castheadPath));
    const std::string invalid = "Invalid OTA casting head: " + castheadPath.string();
    if (!archive.is_object()) Fail(Kind::InvalidData, invalid);
    const Json* version = Field(archive, "version");
    // The type is checked before reading, so "1" as text and 1.0 are both refused, as is any other
    // version.
    if (!version || !version->is_number_integer() || version->get<std::int64_t>() != 1) Fail(Kind::InvalidData, invalid);
    const Json* parts = Field(archive, "parts");
    if (!parts || !parts->is_array()) Fail(Kind::InvalidData, invalid);
    if (parts->size() > MaxParts) Fail(Kind::InvalidData, invalid);

    HeadBuild head;
    head.shader = ResolveShader();
    if (!head.shader) Fail(Kind::InvalidOperation, "Missing Vestrel/Audition shader in build");
    head.code = Text(archive, "code");
    // All three pictures are decoded before the first object is created, so a bad one leaves
    // nothing to clean up.
    head.skin = DecodeTexture("Skin pigment", Required(archive, "skin"), false);
    head.eye = DecodeTexture("Iris and sclera", Required(archive, "eye"), false);
    head.lash = DecodeTexture("Lash coverage", Required(archive, "lash"), true);

    // Built as a scene root and moved under the parent only once complete.
    Detached guard;
    // The guard receives the root as soon as it exists; from here on any throw destroys it with
    // all parts built so far.
    guard.root = head.root = GameObject::Create("OtaHead " + head.code);
    head.groom = GameObject::Create("Groom", head.root->transform());
    head.folder = castheadPath.parent_path();
    for (const Json& part : *parts) BuildPart(head, part);

    // With no parent the finished head stays a root of the scene.
    if (parent) {
        head.root->transform()->SetParent(parent, false);
        head.root->transform()->SetLocalPositionAndRotation(Vector3::zero, Quaternion::identity);
        head.root->transform()->SetLocalScale(Vector3::one);
    }
    // Disarms the guard: the head is complete and now belongs to the caller.
    guard.root = nullptr;
    return head.root;
}

// Tries the archive first and the starter model second. Both end up with the same name, so later
// code can find the head whichever one was mounted.
GameObject* MountCastingHead(const std::filesystem::path& castheadPath, Transform* head, const std::string& starter) {
    GameObject* mounted = nullptr;
    try {
        mounted = CastHeadRuntime::LoadFromFile(castheadPath, head);
    } catch (const std::exception& e) {
        Log::Warning("Casting head " + castheadPath.string() + " refused (" + e.what() + "); the starter head stands in");
        auto model = Model::Load(starter);
        if (!model) {
            Log::Warning("Missing runtime starter head: " + starter + "; the performer keeps its own face");
            return nullptr;
        }
        mounted = model->Instantiate(head);
    }
    // Replaces the "OtaHead" name that LoadFromFile gave the root.
    mounted->SetName("StarterHead");
    return mounted;
}

}  // namespace vestrel
