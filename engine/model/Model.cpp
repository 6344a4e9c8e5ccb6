/*
 * Loads glTF files into Models, caches them by path and builds GameObject trees from them. Load
 * resolves a path and goes through LoadFromFile and LoadFromMemory to Parse, which
 * LoadSelfContained also reaches. Parse checks size and nesting, runs the parser with file
 * callbacks held to one folder, passes the document to GltfReader and last applies avatar data.
 * Node indices tie the parts together: nodes_, the bone map and the objects Instantiate makes all
 * use the same numbering.
 */
#include "engine/model/Model.h"

#include <tiny_gltf.h>

#include <cstring>
#include <map>

#include "engine/core/FileUtil.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/model/GltfReader.h"
#include "engine/model/ModelError.h"
#include "engine/model/ModelExtras.h"
#include "engine/model/Animator.h"
#include "engine/model/VrmDocument.h"

namespace vestrel {
namespace fs = std::filesystem;

namespace {

// The transparent comparator lets Load look up a string_view without building a string first.
std::map<std::string, std::shared_ptr<Model>, std::less<>>& Cache() {
    static std::map<std::string, std::shared_ptr<Model>, std::less<>> cache;
    return cache;
}

// The parser turns JSON into its own values recursively: nesting is capped
// before it sees the text, so a hostile file cannot run the stack out.
int JsonDepth(std::string_view text) {
    // Counts brackets outside strings only: {"a":[1]} gives 2, and {"a":"[["} gives 1.
    int depth = 0, deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// Copying instead of casting the pointer allows any alignment. The bytes are not swapped, so the
// value is right on a little-endian host.
std::uint32_t Le32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

bool IsGlb(std::span<const std::uint8_t> b) { return b.size() >= 4 && std::memcmp(b.data(), "glTF", 4) == 0; }

// The JSON text of a .glb (its first chunk), or empty when the header does not hold together.
std::string_view GlbJson(std::span<const std::uint8_t> b) {
    // Twelve bytes of file header and eight of chunk header come before the JSON text.
    if (b.size() < 20) return {};
    std::uint32_t length = Le32(b.data() + 12), type = Le32(b.data() + 16);
    // The length is compared with what remains after the 20 bytes, as adding 20 to it could wrap
    // around. A 100-byte file allows at most 80. The returned view points into the caller's bytes.
    if (type != 0x4E4F534Au || length > b.size() - 20) return {};
    return {reinterpret_cast<const char*>(b.data() + 20), length};
}

// External files: only below the model's folder, only regular files, and no
// larger than a model may be.
struct FileScope {
    fs::path folder;  // canonical; empty: no external files at all
    // Paths ScopedExists turned down, joined by commas. Parse reads it after the load to tell a
    // refused file from a missing one.
    std::string refused;
};

// Tells whether a path lies below the scope's folder, and hands back its resolved form if asked.
bool Inside(const FileScope& scope, const std::string& path, fs::path* resolved) {
    if (scope.folder.empty() || path.empty()) return false;
    std::error_code ec;
    // Resolves links and ".." in the part that exists, so a link counts by where it leads and not
    // by where it stands.
    fs::path full = fs::weakly_canonical(fs::path(path), ec);
    if (ec) return false;
    // Compares whole path components, not text. With the folder /m/a, /m/a/tex/x.png gives
    // tex/x.png and passes, while /m/ab/x.png gives ../ab/x.png and is refused. An empty result
    // means the two share no root.
    auto rel = full.lexically_relative(scope.folder);
    if (rel.empty() || *rel.begin() == "..") return false;
    if (resolved) *resolved = full;
    return true;
}

bool ScopedExists(const std::string& path, void* user) {
    auto* scope = static_cast<FileScope*>(user);
    fs::path full;
    std::error_code ec;
    if (!Inside(*scope, path, &full)) {
        scope->refused += (scope->refused.empty() ? "" : ", ") + path;
        return false;
    }
    // A file missing inside the folder is just absent and does not count as refused.
    return fs::is_regular_file(full, ec);
}

// Returns the path as it is: no home directory or environment variable is filled in.
std::string ScopedExpand(const std::string& path, void*) { return path; }

bool ScopedRead(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
    auto* scope = static_cast<FileScope*>(user);
    fs::path full;
    std::error_code ec;
    // Checks the scope again, so that reading does not depend on an earlier ScopedExists call.
    if (!Inside(*scope, path, &full) || !fs::is_regular_file(full, ec)) {
        if (err) *err += "refused to read \"" + path + "\" outside the model's folder\n";
        return false;
    }
    // The size is asked before the bytes are read, so an oversized file takes no memory.
    auto size = fs::file_size(full, ec);
    if (ec || size > Model::MaxFileBytes) {
        if (err) *err += "\"" + path + "\" is larger than a model may be\n";
        return false;
    }
    auto bytes = FileUtil::ReadBytes(full);
    if (!bytes) return false;
    out->assign(bytes->begin(), bytes->end());
    return true;
}

bool NoWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err += "models are never written\n";
    return false;
}

// Images stay as their file bytes; the reader decodes those a material uses.
// An image in a buffer view is left to the reader: the parser hands it over
// without checking that the view lies inside its buffer.
bool KeepImageBytes(tinygltf::Image* image, const int, std::string*, std::string*, int, int, const unsigned char* bytes,
                    int size, void*) {
    if (size > 0 && image->bufferView < 0) image->image.assign(bytes, bytes + size);
    // Marks the bytes as still encoded. The callback reports success even when it kept nothing, so
    // an image alone does not fail the load here.
    image->as_is = true;
    return true;
}

}  // namespace

namespace {

// Avatars: a 0.x file is turned to face +z, and the humanoid map is kept for
// the instances. VRM data that does not hold together is left unused.
void ReadHumanoid(Model& model) {
    if (!VrmDocument::IsVersion0(model) && !model.extensions().contains("VRMC_vrm")) return;
    // The turn comes before the avatar data is read and stays in place even if that data is then
    // rejected; only the bone map is left out.
    if (VrmDocument::IsVersion0(model)) model.TurnHalfAboutUp();
    std::string why;
    auto doc = VrmDocument::Read(model, &why);
    if (!doc) {
        Log::Warning("model \"" + model.name() + "\": its avatar data is not used: " + why);
        return;
    }
    // The position in this list is the HumanBone value and the entry is a node index, negative for
    // a role without a node. Instantiate relies on both.
    model.SetHumanBones(std::vector<int>(doc->humanBones.begin(), doc->humanBones.end()));
}

// Shared by the memory loaders. On failure it returns null and puts the reason in error, if given.
// With selfContained, a reference to an outside file fails the load; otherwise it is only logged.
std::shared_ptr<Model> Parse(std::span<const std::uint8_t> bytes, const fs::path& folder, std::string name,
                             std::string* error, bool selfContained) {
    using vestrel::Model;
    constexpr auto MaxFileBytes = Model::MaxFileBytes;
    constexpr auto MaxJsonDepth = Model::MaxJsonDepth;
    auto fail = [&](const std::string& why) -> std::shared_ptr<Model> {
        if (error) *error = why;
        return nullptr;
    };
    if (bytes.size() > MaxFileBytes) return fail("larger than " + std::to_string(MaxFileBytes >> 20) + " MB");
    bool glb = IsGlb(bytes);
    std::string_view json = glb ? GlbJson(bytes) : std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Removed before the next check, which wants '{' as the first character after white space.
    if (!glb && json.starts_with("\xEF\xBB\xBF")) json.remove_prefix(3);  // a byte-order mark
    if (glb && json.empty()) return fail("not a glTF binary: its header or JSON chunk is broken");
    if (!glb && (json.find_first_not_of(" \t\r\n") == std::string_view::npos || json[json.find_first_not_of(" \t\r\n")] != '{'))
        return fail("not a glTF file (neither a glTF binary nor a JSON object)");
    if (JsonDepth(json) > MaxJsonDepth) return fail("its JSON nests deeper than " + std::to_string(MaxJsonDepth) + " levels");

    FileScope scope;
    std::error_code ec;
    // An empty folder leaves the scope empty, and Inside then refuses every path. A folder that
    // cannot be resolved ends the same way.
    if (!folder.empty()) scope.folder = fs::weakly_canonical(folder, ec);
    if (ec) scope.folder.clear();
    tinygltf::TinyGLTF parser;
    parser.SetImageLoader(&KeepImageBytes, nullptr);
    // The parser keeps a pointer to scope, which therefore has to outlive the load.
    parser.SetFsCallbacks({&ScopedExists, &ScopedExpand, &ScopedRead, &NoWrite, &scope});
    parser.SetStoreOriginalJSONForExtrasAndExtensions(true);
    tinygltf::Model doc;
    std::string err, warn;
    std::string base = scope.folder.string();
    bool ok = false;
    // Exceptions from the parser become an ordinary failure, so callers only deal with null and a
    // reason.
    try {
        ok = glb ? parser.LoadBinaryFromMemory(&doc, &err, &warn, bytes.data(), static_cast<unsigned>(bytes.size()), base)
                 : parser.LoadASCIIFromString(&doc, &err, &warn, json.data(), static_cast<unsigned>(json.size()), base);
    } catch (const std::exception& e) {
        return fail(std::string("unreadable: ") + e.what());
    }
    // Tested before ok, because a refused file can also make the parser fail, and the refusal is
    // the clearer reason.
    if (selfContained && !scope.refused.empty()) return fail("it names files outside itself: " + scope.refused);
    if (!scope.refused.empty()) Log::Warning("model \"" + name + "\": refused files outside its folder: " + scope.refused);
    if (!ok) {
        while (!err.empty() && err.back() == '\n') err.pop_back();
        return fail(err.empty() ? "not a loadable glTF file" : err);
    }
    while (!warn.empty() && warn.back() == '\n') warn.pop_back();
    if (!warn.empty()) Log::Warning("model \"" + name + "\": " + warn);
    try {
        auto model = GltfReader(doc).Read(name);
        ReadHumanoid(*model);
        return model;
    } catch (const ModelError& e) {
        // Caught first, so the reader's own message reaches the caller without the "unreadable"
        // prefix.
        return fail(e.what());
    } catch (const std::exception& e) {
        return fail(std::string("unreadable: ") + e.what());
    }
}

}  // namespace

std::shared_ptr<Model> Model::LoadFromMemory(std::span<const std::uint8_t> bytes, const fs::path& folder, std::string name,
                                             std::string* error) {
    return Parse(bytes, folder, std::move(name), error, false);
}

// The empty folder refuses all external files, and the flag turns such a refusal into an error.
std::shared_ptr<Model> Model::LoadSelfContained(std::span<const std::uint8_t> bytes, std::string name, std::string* error) {
    return Parse(bytes, {}, std::move(name), error, true);
}

std::shared_ptr<Model> Model::LoadFromFile(const fs::path& file, std::string* error) {
    std::error_code ec;
    auto size = fs::file_size(file, ec);
    if (ec) {
        if (error) *error = "cannot read " + file.string();
        return nullptr;
    }
    // Parse makes the same check, but only once the bytes are in memory; here an oversized file is
    // never read.
    if (size > MaxFileBytes) {
        if (error) *error = "larger than " + std::to_string(MaxFileBytes >> 20) + " MB";
        return nullptr;
    }
    auto bytes = FileUtil::ReadBytes(file);
    if (!bytes) {
        if (error) *error = "cannot read " + file.string();
        return nullptr;
    }
    // The file's folder becomes the scope for external files, and its stem the model's name:
    // hat.glb gives "hat".
    return LoadFromMemory(*bytes, file.parent_path(), file.stem().string(), error);
}

// The key is the path as given, so two spellings of one file load two Models. Failures are not
// cached and are tried again on the next call. Callers with the same path share one Model.
std::shared_ptr<Model> Model::Load(std::string_view path) {
    if (auto it = Cache().find(path); it != Cache().end()) return it->second;
    auto file = Resources::Resolve(path, {"glb", "gltf"});
    if (!file) return nullptr;
    std::string error;
    auto model = LoadFromFile(*file, &error);
    if (!model) {
        Log::Warning("Model \"" + std::string(path) + "\" (" + file->string() + ") not loaded: " + error);
        return nullptr;
    }
    Cache().emplace(std::string(path), model);
    return model;
}

// Models still held elsewhere live on; a later Load of their path reads the file anew.
void Model::ClearCache() { Cache().clear(); }

// With duplicate names the first clip wins; null if there is none.
std::shared_ptr<AnimationClip> Model::GetClip(std::string_view name) const {
    for (const auto& c : clips_)
        if (c->name == name) return c;
    return nullptr;
}

// Climbs from the node to its root, putting each parent's name in front: Hand under Arm under Hips
// gives "Hips/Arm/Hand". The object Instantiate adds above the roots is not part of the path, and
// a negative node gives an empty one.
std::string Model::NodePath(int node) const {
    std::string path;
    for (int n = node; n >= 0; n = nodes_[static_cast<size_t>(n)].parent)
        path = path.empty() ? nodes_[static_cast<size_t>(n)].name : nodes_[static_cast<size_t>(n)].name + "/" + path;
    return path;
}

GameObject* Model::Instantiate(Transform* parent) const {
    std::vector<GameObject*> made;
    return Instantiate(parent, made);
}

// Fills made with one entry per node, at the node's own index; nodes not reached from the roots
// stay null. Builds the whole tree first and attaches avatar and meshes afterwards, since those
// may refer to any node.
GameObject* Model::Instantiate(Transform* parent, std::vector<GameObject*>& made) const {
    GameObject* root = GameObject::Create(name_, parent);
    if (!extras_.is_null()) root->AddComponent<ModelExtras>()->extras = extras_;
    made.assign(nodes_.size(), nullptr);
    // Depth first with an explicit stack: the tree was checked for loops on load.
    std::vector<std::pair<int, Transform*>> todo;
    // Pushed in reverse so that they pop in their listed order. With children 4 and 7, node 4 and
    // all below it are made before 7.
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) todo.emplace_back(*it, root->transform());
    while (!todo.empty()) {
        auto [index, under] = todo.back();
        todo.pop_back();
        const ModelNode& n = nodes_[static_cast<size_t>(index)];
        GameObject* go = GameObject::Create(n.name, under);
        go->transform()->SetLocalPosition(n.localPosition);
        go->transform()->SetLocalRotation(n.localRotation);
        go->transform()->SetLocalScale(n.localScale);
        if (!n.extras.is_null()) go->AddComponent<ModelExtras>()->extras = n.extras;
        made[static_cast<size_t>(index)] = go;
        for (auto c = n.children.rbegin(); c != n.children.rend(); ++c) todo.emplace_back(*c, go->transform());
    }
    if (!humanBones_.empty()) {
        auto* anim = root->AddComponent<Animator>();
        for (size_t b = 0; b < humanBones_.size(); ++b)
            if (int node = humanBones_[b]; node >= 0 && made[static_cast<size_t>(node)])
                anim->SetBoneTransform(static_cast<HumanBone>(b), made[static_cast<size_t>(node)]->transform());
    }
    // Meshes and materials are handed over as shared pointers, so instances use the Model's own
    // rather than copies.
    for (size_t i = 0; i < nodes_.size(); ++i) {
        const ModelNode& n = nodes_[i];
        GameObject* go = made[i];
        if (!go || n.mesh < 0) continue;
        std::vector<std::shared_ptr<Material>> mats;
        for (int m : n.materials) mats.push_back(materials_[static_cast<size_t>(m)]);
        const auto& mesh = meshes_[static_cast<size_t>(n.mesh)];
        if (!n.skinned) {
            go->AddComponent<MeshFilter>()->sharedMesh = mesh;
            go->AddComponent<MeshRenderer>()->SetSharedMaterials(std::move(mats));
            continue;
        }
        auto* r = go->AddComponent<SkinnedMeshRenderer>();
        r->sharedMesh = mesh;
        r->SetSharedMaterials(std::move(mats));
        // A bone without an object still takes its slot as null; dropping it would shift the bones
        // after it away from the indices the mesh's vertices use.
        for (int b : n.bones) r->bones.push_back(b >= 0 && made[static_cast<size_t>(b)] ? made[static_cast<size_t>(b)]->transform() : nullptr);
        r->rootBone = n.rootBone >= 0 && made[static_cast<size_t>(n.rootBone)] ? made[static_cast<size_t>(n.rootBone)]->transform() : nullptr;
        r->localBounds = n.localBounds;
        for (size_t k = 0; k < n.blendShapeWeights.size(); ++k) r->SetBlendShapeWeight(static_cast<int>(k), n.blendShapeWeights[k]);
    }
    return root;
}

namespace {

// A half turn about up: x and z change sign.
Vector3 Turned(Vector3 v) { return {-v.x, v.y, -v.z}; }
// Turning a rotation into the new axes turns its axis like a vector and leaves its angle, hence w,
// alone.
Quaternion Turned(Quaternion q) { return {-q.x, q.y, -q.z, q.w}; }
// R M R^-1 with R = diag(-1, 1, -1): an entry changes sign when exactly one of
// its row and column is x or z.
Matrix4x4 Turned(Matrix4x4 m) {
    // The x translation at (0, 3) flips, while (0, 2) has both its indices turned and keeps its
    // sign.
    auto flips = [](int i) { return i == 0 || i == 2; };
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (flips(r) != flips(c)) m(r, c) = -m(r, c);
    return m;
}
// A half turn leaves the box's extents as they are; they are doubled because the constructor takes
// the full size.
Bounds Turned(const Bounds& b) { return Bounds(Turned(b.center), b.extents * 2.0f); }

std::vector<Vector3> Turned(std::vector<Vector3> v) {
    for (Vector3& x : v) x = Turned(x);
    return v;
}

// Changes the mesh in place, with every stream that holds a direction or position. Absent normals
// and tangents stay absent.
void TurnMesh(Mesh& m) {
    m.SetVertices(Turned(m.vertices()));
    if (!m.normals().empty()) m.SetNormals(Turned(m.normals()));
    if (!m.tangents().empty()) {
        // Unlike the mirror in GltfSpace, a rotation preserves the cross product, so w keeps its
        // sign.
        std::vector<Vector4> t = m.tangents();
        for (Vector4& x : t) x = {-x.x, x.y, -x.z, x.w};
        m.SetTangents(std::move(t));
    }
    // Bind poses lead from mesh space to bone space, and both spaces turn, so each matrix is
    // changed on both sides.
    std::vector<Matrix4x4> bind = m.bindposes();
    for (Matrix4x4& b : bind) b = Turned(b);
    m.SetBindposes(std::move(bind));
    // Copied before the clear, then added back in the same order, so that shape indices in weights
    // and clips still fit.
    std::vector<BlendShape> shapes = m.blendShapes();
    m.ClearBlendShapes();
    for (const BlendShape& s : shapes)
        for (const BlendShapeFrame& f : s.frames)
            m.AddBlendShapeFrame(s.name, f.weight, Turned(f.deltaVertices), Turned(f.deltaNormals), Turned(f.deltaTangents));
    // Triangles keep their winding: a rotation does not mirror.
    m.RecalculateBounds();
}

// Builds a new clip and leaves the given one as it was. Positions are triples, so (1, 2, 3)
// becomes (-1, 2, -3); rotations are groups of four with the same two signs changed. Curves of
// other properties pass through unchanged.
std::shared_ptr<AnimationClip> TurnClip(const AnimationClip& clip) {
    auto out = std::make_shared<AnimationClip>(clip.name);
    for (const ClipCurve& c : clip.curves()) {
        std::vector<float> v = c.values;
        if (c.property == CurveProperty::Position)
            for (size_t i = 0; i + 2 < v.size(); i += 3) {
                v[i] = -v[i];
                v[i + 2] = -v[i + 2];
            }
        if (c.property == CurveProperty::Rotation)
            for (size_t i = 0; i + 3 < v.size(); i += 4) {
                v[i] = -v[i];
                v[i + 2] = -v[i + 2];
            }
        out->AddCurve(c.path, c.property, c.interpolation, c.times, std::move(v), c.components, c.firstShape);
    }
    return out;
}

}  // namespace

// Turns every local transform about its own parent's axes, which turns the whole hierarchy without
// an extra node: the inner turns cancel between parent and child. Nodes, meshes and clips must
// change together, or skinning and animation would no longer match the skeleton. A second call
// undoes the first.
void Model::TurnHalfAboutUp() {
    for (ModelNode& n : nodes_) {
        n.localPosition = Turned(n.localPosition);
        n.localRotation = Turned(n.localRotation);
        // Scale is along the node's own axes, which turn with it.
        n.localBounds = Turned(n.localBounds);
    }
    // Meshes are altered in place, so anyone already holding one sees the change, while clips are
    // replaced by new objects.
    for (auto& m : meshes_) TurnMesh(*m);
    for (auto& c : clips_) c = TurnClip(*c);
}

}  // namespace vestrel
