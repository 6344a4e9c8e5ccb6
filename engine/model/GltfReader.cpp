/*
 * Turns a parsed glTF document into an engine Model with nodes, materials, meshes, clips and extra
 * JSON. Nodes are read first, because mesh bounds need their rest matrices and clips need their
 * paths; materials come next, because primitives refer to them by index. Vertex, index and key
 * data pass through shared accessor helpers that check ranges before reading, and the change to
 * the engine's mirrored axes happens as values are stored. Broken structure or geometry throws
 * ModelError and ends the read, while a bad texture, pose or animation channel is left out and the
 * rest goes on.
 */
#include "engine/model/GltfReader.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <span>
#include <stdexcept>

#include "engine/core/ArgumentError.h"
#include "engine/core/Log.h"
#include "engine/core/OutsideNumber.h"
#include "engine/core/Matrix4x4.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "engine/model/GltfSpace.h"
#include "engine/model/Model.h"
#include "engine/model/ModelError.h"

namespace vestrel {

namespace {

// Far past what any real file holds (glTF's weights sit in 0..1, normal scales
// near 1), yet small enough that a shape's delta times its weight stays finite.
constexpr double MaxMorphWeight = 1000;
constexpr double MaxBumpScale = 100;

// Returns 0 for types the reader does not take. Floats then finds no match with the wanted count
// and throws, so 0 never becomes an element size.
int ComponentCount(int type) {
    switch (type) {
        case TINYGLTF_TYPE_SCALAR: return 1;
        case TINYGLTF_TYPE_VEC2: return 2;
        case TINYGLTF_TYPE_VEC3: return 3;
        case TINYGLTF_TYPE_VEC4: return 4;
        case TINYGLTF_TYPE_MAT4: return 16;
        default: return 0;  // matrices with column padding are not used by anything we read
    }
}

// Zero marks an unknown component type. Floats and Indices both refuse it before they work out a
// stride or read a byte.
int ComponentBytes(int componentType) {
    switch (componentType) {
        case TINYGLTF_COMPONENT_TYPE_BYTE:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return 1;
        case TINYGLTF_COMPONENT_TYPE_SHORT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return 2;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        case TINYGLTF_COMPONENT_TYPE_FLOAT: return 4;
        default: return 0;
    }
}

// One component as a float; integers are normalised when the accessor says so.
float ReadComponent(const unsigned char* p, int componentType, bool normalized) {
    // Wider values are copied out with memcpy because p may sit at any offset in the buffer, where
    // reading through a cast pointer could be misaligned.
    switch (componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: {
            float f;
            std::memcpy(&f, p, 4);
            return f;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return normalized ? p[0] / 255.0f : p[0];
        case TINYGLTF_COMPONENT_TYPE_BYTE: {
            auto v = static_cast<std::int8_t>(p[0]);
            // Signed bytes divide by 127, so -128 would give about -1.008; the max brings it back
            // to -1. The same holds for -32768 and 32767 below.
            return normalized ? std::max(v / 127.0f, -1.0f) : v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            std::uint16_t v;
            std::memcpy(&v, p, 2);
            return normalized ? v / 65535.0f : v;
        }
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
            std::int16_t v;
            std::memcpy(&v, p, 2);
            return normalized ? std::max(v / 32767.0f, -1.0f) : v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
            std::uint32_t v;
            std::memcpy(&v, p, 4);
            // A float holds whole numbers exactly only up to 2^24, so larger values may round
            // here. Vertex indices go through Indices instead, which keeps them as integers.
            return static_cast<float>(v);
        }
    }
    return 0;
}

// Empty and malformed text both give a null Json. The false argument makes the parser return a
// discarded value instead of throwing, so bad extras do not stop the model from loading.
Json ParseExtras(const std::string& text) {
    if (text.empty()) return nullptr;
    Json j = Json::parse(text, nullptr, false);
    return j.is_discarded() ? Json(nullptr) : j;
}

// sRGB encoding of a linear factor: engine colours are given as sRGB and
// turned into linear light by the backend.
float ToGamma(double c) {
    // Factors outside 0 to 1 are clamped first. 0.5 lies above the linear segment and gives 1.055
    // * 0.749 - 0.055, about 0.735, while 0.002 gives 0.002 * 12.92, about 0.026.
    float x = static_cast<float>(std::clamp(c, 0.0, 1.0));
    return x <= 0.0031308f ? x * 12.92f : 1.055f * std::pow(x, 1.0f / 2.4f) - 0.055f;
}

}  // namespace

// Carries the state of a single read: the caches and rest matrices belong to one document and one
// target model. Both are held by reference and must outlive this object, which Read creates as a
// temporary.
class GltfReader::Impl {
public:
    Impl(const tinygltf::Model& doc, Model& out) : doc_(doc), out_(out) {}

    // The order matters. ReadNodeMesh writes into the nodes, uses their rest matrices and counts
    // on the file's materials being in place, and ReadChannel asks for node paths. Meshes are
    // built on demand from the nodes, so a mesh that no node names is not read.
    void Run() {
        ReadNodes();
        ReadMaterials();
        for (size_t i = 0; i < doc_.nodes.size(); ++i) ReadNodeMesh(static_cast<int>(i));
        for (size_t i = 0; i < doc_.animations.size(); ++i) ReadAnimation(static_cast<int>(i));
        out_.extras_ = ParseExtras(doc_.asset.extras_json_string);
        out_.extensions_ = ParseExtras(doc_.extensions_json_string);
    }

private:
    const tinygltf::Model& doc_;
    Model& out_;
    std::map<std::pair<int, int>, int> meshOf_;  // (glTF mesh, skin) -> engine mesh
    // Keyed by glTF texture index and colour space, since one image used both as colour and as
    // data needs two textures.
    std::map<std::pair<int, bool>, std::shared_ptr<Texture2D>> textures_;
    // Rest matrix of each node relative to the model. It serves the bounds of a skin whose root
    // bone is not one of its joints.
    std::vector<Matrix4x4> restWorld_;
    // Index of the fallback material in the model's list, -1 until a primitive first needs it.
    int defaultMaterial_ = -1;

    // ---- accessors ----

    // Checks an accessor against its view and buffer and returns its first
    // element and the byte step; null for an accessor without a view (all zeros).
    const unsigned char* Locate(const tinygltf::Accessor& a, int index, size_t elementBytes, size_t& stride) const {
        stride = elementBytes;
        if (a.bufferView < 0) return nullptr;
        if (static_cast<size_t>(a.bufferView) >= doc_.bufferViews.size())
            throw ModelError("accessor " + std::to_string(index) + " names a missing buffer view");
        const tinygltf::BufferView& v = doc_.bufferViews[static_cast<size_t>(a.bufferView)];
        if (v.buffer < 0 || static_cast<size_t>(v.buffer) >= doc_.buffers.size())
            throw ModelError("buffer view " + std::to_string(a.bufferView) + " names a missing buffer");
        const std::vector<unsigned char>& data = doc_.buffers[static_cast<size_t>(v.buffer)].data;
        std::uint64_t viewEnd = static_cast<std::uint64_t>(v.byteOffset) + v.byteLength;
        if (viewEnd > data.size())
            throw ModelError("buffer view " + std::to_string(a.bufferView) + " runs past the end of its buffer (" +
                             std::to_string(viewEnd) + " > " + std::to_string(data.size()) + " bytes)");
        // Zero means tightly packed and keeps the element size as the step. A smaller step than
        // the element would make neighbours overlap, and 252 is the largest that glTF allows.
        if (v.byteStride != 0) {
            if (v.byteStride < elementBytes || v.byteStride > 252)
                throw ModelError("buffer view " + std::to_string(a.bufferView) + " has a bad byte stride");
            stride = v.byteStride;
        }
        // The last element needs only its own bytes, not a full stride: 10 elements of 12 bytes at
        // stride 16 and offset 0 need 16 * 9 + 12 = 156 bytes, not 160. The empty case is split
        // off because count - 1 would wrap round for an unsigned zero.
        std::uint64_t need = a.count == 0 ? 0
                                          : static_cast<std::uint64_t>(a.byteOffset) +
                                                static_cast<std::uint64_t>(stride) * (a.count - 1) + elementBytes;
        if (need > v.byteLength)
            throw ModelError("accessor " + std::to_string(index) + " reads past its buffer view");
        return data.data() + v.byteOffset + a.byteOffset;
    }

    const tinygltf::Accessor& Accessor(int index, const char* what) const {
        if (index < 0 || static_cast<size_t>(index) >= doc_.accessors.size())
            throw ModelError(std::string(what) + " names a missing accessor " + std::to_string(index));
        const tinygltf::Accessor& a = doc_.accessors[static_cast<size_t>(index)];
        // Sparse accessors keep replacement values apart from the view, so reading the view alone
        // would give wrong data.
        if (a.sparse.isSparse) throw ModelError("accessor " + std::to_string(index) + " is sparse, which is not supported");
        // Callers allocate by count. For an accessor without a view no buffer size holds the count
        // back, so this limit is what bounds the allocation.
        if (a.count > Model::MaxElements)
            throw ModelError("accessor " + std::to_string(index) + " holds " + std::to_string(a.count) +
                             " elements, more than " + std::to_string(Model::MaxElements));
        return a;
    }

    // The accessor's elements as floats, `components` each; the accessor's
    // type must have exactly that many components (or one of `alsoComponents`).
    std::vector<float> Floats(int index, int components, const char* what, int* actual = nullptr,
                              int alsoComponents = 0) const {
        const tinygltf::Accessor& a = Accessor(index, what);
        int n = ComponentCount(a.type);
        int bytes = ComponentBytes(a.componentType);
        // The second accepted width is there for colours, which may have 3 or 4 components. The
        // caller then learns through actual which one was found, and so how to step through the
        // result.
        if ((n != components && (alsoComponents == 0 || n != alsoComponents)) || bytes == 0)
            throw ModelError(std::string(what) + ": accessor " + std::to_string(index) + " has the wrong type");
        if (actual) *actual = n;
        size_t stride;
        const unsigned char* p = Locate(a, index, static_cast<size_t>(n) * bytes, stride);
        // Starts as zeros, which is already the full answer for an accessor without a view.
        std::vector<float> out(a.count * static_cast<size_t>(n), 0.0f);
        if (!p) return out;
        for (size_t e = 0; e < a.count; ++e)
            for (int c = 0; c < n; ++c)
                out[e * n + c] = ReadComponent(p + e * stride + static_cast<size_t>(c) * bytes, a.componentType, a.normalized);
        for (float& f : out)
            if (!(std::fabs(f) <= Model::MaxCoordinate))
                throw ModelError(std::string(what) + ": accessor " + std::to_string(index) +
                                 " holds a value that is not finite or beyond " + std::to_string(int(Model::MaxCoordinate)));
        return out;
    }

    // Keeps indices as integers and compares those it reads with the vertex count of their own
    // primitive, before any base offset is added. With 24 vertices the largest value allowed is
    // 23.
    std::vector<std::uint32_t> Indices(int index, size_t vertexCount) const {
        const tinygltf::Accessor& a = Accessor(index, "indices");
        int bytes = ComponentBytes(a.componentType);
        // Signed and float components have a byte size as well, so the size test alone would let
        // them through and they are excluded by name.
        if (a.type != TINYGLTF_TYPE_SCALAR || a.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT ||
            a.componentType == TINYGLTF_COMPONENT_TYPE_BYTE || a.componentType == TINYGLTF_COMPONENT_TYPE_SHORT || bytes == 0)
            throw ModelError("indices: accessor " + std::to_string(index) + " is not unsigned integers");
        size_t stride;
        const unsigned char* p = Locate(a, index, static_cast<size_t>(bytes), stride);
        std::vector<std::uint32_t> out(a.count, 0);
        for (size_t e = 0; p && e < a.count; ++e) {
            std::uint32_t v = 0;
            if (bytes == 1) v = p[e * stride];
            if (bytes == 2) { std::uint16_t s; std::memcpy(&s, p + e * stride, 2); v = s; }
            if (bytes == 4) std::memcpy(&v, p + e * stride, 4);
            if (v >= vertexCount)
                throw ModelError("indices: accessor " + std::to_string(index) + " holds index " + std::to_string(v) +
                                 " of only " + std::to_string(vertexCount) + " vertices");
            out[e] = v;
        }
        return out;
    }

    // ---- nodes ----

    void ReadNodes() {
        if (doc_.nodes.size() > static_cast<size_t>(Model::MaxNodes))
            throw ModelError(std::to_string(doc_.nodes.size()) + " nodes, more than " + std::to_string(Model::MaxNodes));
        auto& nodes = out_.nodes_;
        // Sized up front because a node may name a child that comes later in the list, and that
        // child's parent field has to exist before the child itself is read.
        nodes.resize(doc_.nodes.size());
        for (size_t i = 0; i < doc_.nodes.size(); ++i) {
            const tinygltf::Node& n = doc_.nodes[i];
            ModelNode& m = nodes[i];
            m.name = n.name.empty() ? "Node" + std::to_string(i) : n.name;
            m.extras = ParseExtras(n.extras_json_string);
            ReadPose(n, m, static_cast<int>(i));
            for (int c : n.children) {
                if (c < 0 || static_cast<size_t>(c) >= doc_.nodes.size())
                    throw ModelError("node " + std::to_string(i) + " has a missing child " + std::to_string(c));
                // A node takes at most one parent. A child listed twice, even by the same node,
                // finds its parent already set, and a node that lists itself is refused under the
                // same message.
                if (nodes[static_cast<size_t>(c)].parent != -1 || static_cast<size_t>(c) == i)
                    throw ModelError("node " + std::to_string(c) + " has more than one parent");
                nodes[static_cast<size_t>(c)].parent = static_cast<int>(i);
                m.children.push_back(c);
            }
        }
        // Single parents alone still allow a loop that no root reaches.
        for (size_t i = 0; i < nodes.size(); ++i) {
            int p = nodes[i].parent;
            // Walks up from each node. Coming back to i means that i is on a loop. The step count
            // ends walks that enter a loop further up: if 2 and 3 are each other's parent and 1
            // hangs under 2, the walk from 1 would circle without ever meeting 1.
            for (size_t steps = 0; p != -1; ++steps) {
                if (steps > nodes.size() || p == static_cast<int>(i))
                    throw ModelError("node " + std::to_string(i) + " is its own ancestor");
                p = nodes[static_cast<size_t>(p)].parent;
            }
        }
        // Without a default scene the first one is used. If the chosen scene does not exist, the
        // else branch takes the nodes without a parent as roots.
        int scene = doc_.defaultScene >= 0 ? doc_.defaultScene : 0;
        if (static_cast<size_t>(scene) < doc_.scenes.size()) {
            for (int r : doc_.scenes[static_cast<size_t>(scene)].nodes) {
                // A root has to be a parentless node and is taken once. A child accepted here
                // would be reached twice, as a root and through its parent.
                if (r < 0 || static_cast<size_t>(r) >= nodes.size() || nodes[static_cast<size_t>(r)].parent != -1 ||
                    std::find(out_.roots_.begin(), out_.roots_.end(), r) != out_.roots_.end()) {
                    Log::Warning("model \"" + out_.name_ + "\": scene node " + std::to_string(r) + " is not a root; skipped");
                    continue;
                }
                out_.roots_.push_back(r);
            }
        } else {
            for (size_t i = 0; i < nodes.size(); ++i)
                if (nodes[i].parent == -1) out_.roots_.push_back(static_cast<int>(i));
        }
        // Nodes outside the chosen scene are not reached by the walk below and keep identity.
        restWorld_.assign(nodes.size(), Matrix4x4::identity);
        for (int r : out_.roots_) RestWorld(r, Matrix4x4::identity);
    }

    // Parent times local, so the matrix includes those of the ancestors. It is stored before the
    // recursion because the children read it as their parent's.
    void RestWorld(int node, const Matrix4x4& parent) {
        const ModelNode& n = out_.nodes_[static_cast<size_t>(node)];
        restWorld_[static_cast<size_t>(node)] = parent * Matrix4x4::TRS(n.localPosition, n.localRotation, n.localScale);
        for (int c : n.children) RestWorld(c, restWorld_[static_cast<size_t>(node)]);
    }

    // A matrix takes precedence over separate translation, rotation and scale. A part that is
    // absent, has the wrong length or holds a bad number leaves its field at the ModelNode
    // default, and only a bad matrix is logged.
    void ReadPose(const tinygltf::Node& n, ModelNode& m, int index) {
        // The limits make this stricter than a test for finite numbers: values beyond
        // MaxCoordinate in either direction fail too.
        auto finite = [](const std::vector<double>& v) {
            return std::all_of(v.begin(), v.end(), [](double d) { return OutsideNumber::ToFloat(d, -Model::MaxCoordinate, Model::MaxCoordinate).has_value(); });
        };
        if (!n.matrix.empty()) {
            if (n.matrix.size() != 16 || !finite(n.matrix)) {
                Log::Warning("model \"" + out_.name_ + "\": node " + std::to_string(index) + " has a bad matrix; left at rest");
                return;
            }
            Matrix4x4 mat;
            // The 16 values keep their file order, which is column by column in glTF. The change
            // of axes is made on the whole matrix before it is split into position, rotation and
            // scale.
            for (int k = 0; k < 16; ++k) mat.m[k] = static_cast<float>(n.matrix[static_cast<size_t>(k)]);
            GltfSpace::Decompose(GltfSpace::Matrix(mat), m.localPosition, m.localRotation, m.localScale);
            return;
        }
        if (n.translation.size() == 3 && finite(n.translation))
            m.localPosition = GltfSpace::Position(static_cast<float>(n.translation[0]), static_cast<float>(n.translation[1]),
                                                  static_cast<float>(n.translation[2]));
        if (n.rotation.size() == 4 && finite(n.rotation))
            m.localRotation = GltfSpace::Rotation(static_cast<float>(n.rotation[0]), static_cast<float>(n.rotation[1]),
                                                  static_cast<float>(n.rotation[2]), static_cast<float>(n.rotation[3]));
        // Scale needs no change of axes: mirroring flips the sign of positions along an axis but
        // not the factor by which that axis is stretched.
        if (n.scale.size() == 3 && finite(n.scale))
            m.localScale = {static_cast<float>(n.scale[0]), static_cast<float>(n.scale[1]), static_cast<float>(n.scale[2])};
    }

    // ---- materials and textures ----

    // A buffer view's bytes, empty when it does not lie inside its buffer.
    std::span<const std::uint8_t> ViewBytes(int index) const {
        // Tests the view much as Locate does but returns an empty span instead of throwing,
        // because a lost image costs one map and not the whole model.
        if (index < 0 || static_cast<size_t>(index) >= doc_.bufferViews.size()) return {};
        const tinygltf::BufferView& v = doc_.bufferViews[static_cast<size_t>(index)];
        if (v.buffer < 0 || static_cast<size_t>(v.buffer) >= doc_.buffers.size()) return {};
        const std::vector<unsigned char>& data = doc_.buffers[static_cast<size_t>(v.buffer)].data;
        if (static_cast<std::uint64_t>(v.byteOffset) + v.byteLength > data.size()) return {};
        return {data.data() + v.byteOffset, v.byteLength};
    }

    static TextureWrapMode Wrap(int gl) {
        if (gl == TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE) return TextureWrapMode::Clamp;
        if (gl == TINYGLTF_TEXTURE_WRAP_MIRRORED_REPEAT) return TextureWrapMode::Mirror;
        // Plain repeat and unknown values both end here; repeat is also glTF's default.
        return TextureWrapMode::Repeat;
    }

    void ApplySampler(int sampler, Texture2D& tex) const {
        // A texture without a sampler has index -1 and keeps the wrap modes it was created with.
        if (sampler < 0 || static_cast<size_t>(sampler) >= doc_.samplers.size()) return;
        const tinygltf::Sampler& s = doc_.samplers[static_cast<size_t>(sampler)];
        tex.SetWrapModeU(Wrap(s.wrapS));
        tex.SetWrapModeV(Wrap(s.wrapT));
    }

    // A negative index means that the material has no such map and gives null without a warning.
    // Other failures leave their reason in why, so that one warning near the end covers them.
    std::shared_ptr<Texture2D> Texture(int index, bool sRGB, const std::string& material) {
        if (index < 0) return nullptr;
        auto key = std::make_pair(index, sRGB);
        if (auto it = textures_.find(key); it != textures_.end()) return it->second;
        std::shared_ptr<Texture2D> tex;
        std::string why;
        if (static_cast<size_t>(index) >= doc_.textures.size()) {
            why = "a missing texture " + std::to_string(index);
        } else {
            int source = doc_.textures[static_cast<size_t>(index)].source;
            if (source < 0 || static_cast<size_t>(source) >= doc_.images.size()) {
                why = "texture " + std::to_string(index) + " without an image";
            } else {
                const tinygltf::Image& img = doc_.images[static_cast<size_t>(source)];
                // Embedded images come from their buffer view, others from the bytes held in
                // img.image. Either way LoadImage decodes them, so they must still be in PNG or
                // JPEG form.
                std::span<const std::uint8_t> bytes = img.bufferView >= 0 ? ViewBytes(img.bufferView) : std::span<const std::uint8_t>(img.image);
                if (bytes.empty()) {
                    why = "image " + std::to_string(source) + (img.uri.empty() ? "" : " (\"" + img.uri + "\")") + ", which is missing";
                } else {
                    tex = std::make_shared<Texture2D>(2, 2);
                    tex->sRGB = sRGB;
                    tex->name = img.name.empty() ? img.uri : img.name;
                    if (!tex->LoadImage(bytes)) {
                        why = "image " + std::to_string(source) + ", which does not decode as PNG or JPEG";
                        tex.reset();
                    } else {
                        ApplySampler(doc_.textures[static_cast<size_t>(index)].sampler, *tex);
                    }
                }
            }
        }
        if (!tex) Log::Warning("model \"" + out_.name_ + "\": material \"" + material + "\" uses " + why + "; no map");
        // Failures are stored too, as null, so a later material with the same key gets no map and
        // no second warning.
        textures_[key] = tex;
        return tex;
    }

    // Adds exactly one material per glTF material, in file order, so file indexes stay valid in
    // the model's list. MaterialIndex depends on this.
    void ReadMaterials() {
        Shader* lit = Shader::Find("lit");
        for (size_t i = 0; i < doc_.materials.size(); ++i) {
            const tinygltf::Material& g = doc_.materials[i];
            auto m = std::make_shared<Material>(lit);
            m->name = g.name.empty() ? "Material" + std::to_string(i) : g.name;
            const auto& pbr = g.pbrMetallicRoughness;
            const auto& f = pbr.baseColorFactor;
            // The colour channels are encoded as sRGB, but alpha is coverage and is only clamped.
            if (f.size() == 4)
                m->SetColor("_BaseColor", Color(ToGamma(f[0]), ToGamma(f[1]), ToGamma(f[2]),
                                                static_cast<float>(std::clamp(f[3], 0.0, 1.0))));
            // Base colour and emission maps are asked for as sRGB. Metallic-roughness and normal
            // maps hold data, which an sRGB conversion would distort, so they pass false.
            if (auto t = Texture(pbr.baseColorTexture.index, true, m->name)) m->SetTexture("_BaseMap", t);
            m->SetFloat("_Metallic", static_cast<float>(std::clamp(pbr.metallicFactor, 0.0, 1.0)));
            // Smoothness is the opposite of roughness: 0.3 becomes 0.7.
            m->SetFloat("_Smoothness", 1.0f - static_cast<float>(std::clamp(pbr.roughnessFactor, 0.0, 1.0)));
            if (auto t = Texture(pbr.metallicRoughnessTexture.index, false, m->name)) m->SetTexture("_MetallicGlossMap", t);
            if (auto t = Texture(g.normalTexture.index, false, m->name)) {
                m->SetTexture("_BumpMap", t);
                m->SetFloat("_BumpScale", OutsideNumber::ToFloatOr(g.normalTexture.scale, 1.0f, -MaxBumpScale, MaxBumpScale));
                m->EnableKeyword("_NORMALMAP");
            }
            const auto& e = g.emissiveFactor;
            auto emissionMap = Texture(g.emissiveTexture.index, true, m->name);
            // One channel above zero is enough to turn emission on, and so is a map alone. With
            // neither, the keyword stays off and no colour is written.
            if ((e.size() == 3 && (e[0] > 0 || e[1] > 0 || e[2] > 0)) || emissionMap) {
                if (e.size() == 3) m->SetColor("_EmissionColor", Color(ToGamma(e[0]), ToGamma(e[1]), ToGamma(e[2])));
                if (emissionMap) m->SetTexture("_EmissionMap", emissionMap);
                m->EnableKeyword("_EMISSION");
            }
            // MASK keeps or drops whole pixels by the cutoff. BLEND mixes: alpha 0.25 takes a
            // quarter of the surface and three quarters of what is behind it, and depth is not
            // written, so the surface does not hide what is drawn behind it later. Other modes
            // keep the shader's settings.
            if (g.alphaMode == "MASK") {
                m->EnableKeyword("_ALPHATEST_ON");
                m->SetFloat("_Cutoff", OutsideNumber::ToFloatOr(g.alphaCutoff, 0.5f));
                m->SetRenderQueue(RenderQueue::AlphaTest);
            } else if (g.alphaMode == "BLEND") {
                m->EnableKeyword("_SURFACE_TYPE_TRANSPARENT");
                m->SetFloat("_Surface", 1);
                m->SetFloat("_SrcBlend", static_cast<float>(BlendFactor::SrcAlpha));
                m->SetFloat("_DstBlend", static_cast<float>(BlendFactor::OneMinusSrcAlpha));
                m->SetFloat("_ZWrite", 0);
            }
            m->SetFloat("_Cull", g.doubleSided ? static_cast<float>(CullMode::Off) : static_cast<float>(CullMode::Back));
            out_.materials_.push_back(std::move(m));
        }
    }

    // Valid file indexes pass through unchanged. Others, including -1 for no material, share one
    // default that is appended on first need: with 3 file materials it gets index 3. Appending
    // leaves the earlier indexes in place.
    int MaterialIndex(int gltf) {
        if (gltf >= 0 && static_cast<size_t>(gltf) < doc_.materials.size()) return gltf;
        if (gltf >= 0) Log::Warning("model \"" + out_.name_ + "\": a primitive names a missing material " + std::to_string(gltf));
        if (defaultMaterial_ < 0) {
            auto m = std::make_shared<Material>(Shader::Find("lit"));
            m->name = "Default";
            defaultMaterial_ = static_cast<int>(out_.materials_.size());
            out_.materials_.push_back(std::move(m));
        }
        return defaultMaterial_;
    }

    // ---- meshes ----

    struct Geometry {
        // The vertex arrays grow together: after a primitive has added its vertices they have the
        // length of positions, padded where it lacks an attribute. This is what lets one base
        // offset serve them all.
        std::vector<Vector3> positions, normals;
        std::vector<Vector4> tangents;
        std::vector<Vector2> uv0, uv1;
        std::vector<Color> colors;
        std::vector<BoneWeight> weights;
        // One list per primitive, with an empty one for a primitive that is left out, because list
        // s becomes submesh s and has to line up with the node's materials.
        std::vector<std::vector<int>> triangles;
        // The outer index is the shape, the inner one the vertex.
        std::vector<std::vector<Vector3>> shapePositions, shapeNormals, shapeTangents;
        // Primitives that name the same accessors share one run of vertices
        // (one per material is the common way to write a multi-material mesh):
        // read once, so the mesh is not skinned and uploaded twice over.
        struct Run {
            // Points into the document, so BuildMesh has to pass its primitives by reference; a
            // loop copy would be gone by the next comparison.
            const tinygltf::Primitive* primitive;
            size_t base, count;
        };
        std::vector<Run> runs;
        // The "all" flags fall at the first primitive that adds vertices without the attribute,
        // the "any" flags rise at the first that has it. wide is set once an index accessor uses
        // 32-bit integers.
        bool allNormals = true, allTangents = true, anyTangents = false, anyUv0 = false, anyUv1 = false, anyColors = false, wide = false;
    };

    // Turns strips and fans into plain triangle lists. Left-over corners that make no full
    // triangle are dropped, and fewer than three corners give an empty list.
    static std::vector<int> Triangles(int mode, const std::vector<std::uint32_t>& idx) {
        std::vector<int> tri;
        auto add = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
            // Mirroring x turns the winding round: swap two corners.
            tri.push_back(static_cast<int>(a));
            tri.push_back(static_cast<int>(c));
            tri.push_back(static_cast<int>(b));
        };
        if (mode == TINYGLTF_MODE_TRIANGLES)
            for (size_t i = 0; i + 2 < idx.size(); i += 3) add(idx[i], idx[i + 1], idx[i + 2]);
        // Every second strip triangle runs the other way, so odd ones swap their first two
        // corners. The strip 0 1 2 3 calls add(0, 1, 2) and add(2, 1, 3), stored as 0 2 1 and 2 3
        // 1.
        if (mode == TINYGLTF_MODE_TRIANGLE_STRIP)
            for (size_t i = 0; i + 2 < idx.size(); ++i)
                i % 2 == 0 ? add(idx[i], idx[i + 1], idx[i + 2]) : add(idx[i + 1], idx[i], idx[i + 2]);
        // The triangles share the first corner: the fan 0 1 2 3 is stored as 0 2 1 and 0 3 2.
        if (mode == TINYGLTF_MODE_TRIANGLE_FAN)
            for (size_t i = 1; i + 1 < idx.size(); ++i) add(idx[0], idx[i], idx[i + 1]);
        return tri;
    }

    // Absent is -1 because 0 is a valid accessor index; callers therefore test for >= 0.
    static int Attribute(const tinygltf::Primitive& p, const char* name) {
        auto it = p.attributes.find(name);
        return it == p.attributes.end() ? -1 : it->second;
    }

    // Appends one triangle list and, unless an earlier primitive had the same vertex data, a run
    // of vertices. shapeCount is the largest target count in the mesh, so a primitive with fewer
    // targets still has to pad the remaining shapes.
    void ReadPrimitive(const tinygltf::Primitive& p, int boneCount, size_t shapeCount, Geometry& g, const std::string& meshName) {
        // A negative mode means that none is given, and glTF's default is triangles.
        int mode = p.mode < 0 ? TINYGLTF_MODE_TRIANGLES : p.mode;
        int position = Attribute(p, "POSITION");
        if (mode != TINYGLTF_MODE_TRIANGLES && mode != TINYGLTF_MODE_TRIANGLE_STRIP && mode != TINYGLTF_MODE_TRIANGLE_FAN) {
            Log::Warning("model \"" + out_.name_ + "\": mesh \"" + meshName + "\" has points or lines; that primitive is left out");
            g.triangles.emplace_back();
            return;
        }
        if (position < 0) throw ModelError("mesh \"" + meshName + "\" has a primitive without positions");
        for (const Geometry::Run& r : g.runs)
            if (r.primitive->attributes == p.attributes && r.primitive->targets == p.targets) {
                AddTriangles(p, mode, r.base, r.count, g);
                return;
            }
        const size_t base = g.positions.size();
        std::vector<float> pos = Floats(position, 3, "POSITION");
        const size_t n = pos.size() / 3;
        // The accessor check limits one primitive; this limits the sum over the whole mesh.
        if (base + n > Model::MaxElements) throw ModelError("mesh \"" + meshName + "\" has too many vertices");
        // The loops below run to the vertex count taken from POSITION, so a shorter array would be
        // read past its end. Longer ones are refused as well.
        auto fits = [&](const std::vector<float>& v, size_t comps, const char* what) {
            if (v.size() != n * comps)
                throw ModelError("mesh \"" + meshName + "\": " + what + " does not match the vertex count");
        };
        for (size_t i = 0; i < n; ++i) g.positions.push_back(GltfSpace::Position(pos[3 * i], pos[3 * i + 1], pos[3 * i + 2]));

        if (int a = Attribute(p, "NORMAL"); a >= 0) {
            auto v = Floats(a, 3, "NORMAL");
            fits(v, 3, "NORMAL");
            // Mirroring an axis acts on directions as it does on points, so the position
            // conversion also serves normals and, further down, morph deltas.
            for (size_t i = 0; i < n; ++i) g.normals.push_back(GltfSpace::Position(v[3 * i], v[3 * i + 1], v[3 * i + 2]));
        } else {
            g.allNormals = false;
            // Padding only: one primitive without normals makes BuildMesh compute them for the
            // whole mesh.
            g.normals.resize(base + n);
        }
        if (int a = Attribute(p, "TANGENT"); a >= 0) {
            auto v = Floats(a, 4, "TANGENT");
            fits(v, 4, "TANGENT");
            for (size_t i = 0; i < n; ++i) g.tangents.push_back(GltfSpace::Tangent(v[4 * i], v[4 * i + 1], v[4 * i + 2], v[4 * i + 3]));
            g.anyTangents = true;
        } else {
            g.allTangents = false;
            g.tangents.resize(base + n);
        }
        auto uv = [&](const char* name, std::vector<Vector2>& dst, bool& any) {
            dst.resize(base);
            if (int a = Attribute(p, name); a >= 0) {
                auto v = Floats(a, 2, name);
                fits(v, 2, name);
                // Flips v, because glTF counts it from the top of the image: 0.25 becomes 0.75.
                for (size_t i = 0; i < n; ++i) dst.push_back({v[2 * i], 1.0f - v[2 * i + 1]});
                any = true;
            } else {
                dst.resize(base + n);
            }
        };
        uv("TEXCOORD_0", g.uv0, g.anyUv0);
        uv("TEXCOORD_1", g.uv1, g.anyUv1);
        g.colors.resize(base, Color::white);
        if (int a = Attribute(p, "COLOR_0"); a >= 0) {
            int comps = 4;
            // comps comes back as 3 or 4, and the step through v has to follow it. Colours without
            // alpha are made opaque.
            auto v = Floats(a, 4, "COLOR_0", &comps, 3);
            fits(v, static_cast<size_t>(comps), "COLOR_0");
            for (size_t i = 0; i < n; ++i) {
                const float* c = &v[i * static_cast<size_t>(comps)];
                g.colors.push_back(Color(c[0], c[1], c[2], comps == 4 ? c[3] : 1.0f));
            }
            g.anyColors = true;
        } else {
            g.colors.resize(base + n, Color::white);
        }
        g.weights.resize(base);
        int joints = Attribute(p, "JOINTS_0"), weights = Attribute(p, "WEIGHTS_0");
        // Joint numbers mean nothing without a skin. An unskinned mesh only gets padding here,
        // which BuildMesh does not pass on.
        if (boneCount > 0 && joints >= 0 && weights >= 0) {
            auto j = Floats(joints, 4, "JOINTS_0");
            // Weights are floats or normalised unsigned bytes or shorts; whole
            // numbers of any width are not weights, whatever they add up to.
            const tinygltf::Accessor& wa = Accessor(weights, "WEIGHTS_0");
            if (wa.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT &&
                (!wa.normalized || (wa.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
                                    wa.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT)))
                throw ModelError("mesh \"" + meshName + "\": WEIGHTS_0 are neither floats nor normalised unsigned bytes or shorts");
            auto w = Floats(weights, 4, "WEIGHTS_0");
            fits(j, 4, "JOINTS_0");
            fits(w, 4, "WEIGHTS_0");
            for (size_t i = 0; i < n; ++i) {
                int b[4];
                float k[4];
                for (int c = 0; c < 4; ++c) {
                    float jf = j[4 * i + static_cast<size_t>(c)];
                    k[c] = std::max(0.0f, w[4 * i + static_cast<size_t>(c)]);
                    // A joint out of range matters only if it has weight. With 20 bones, joint 200
                    // at weight 0 becomes joint 0, while at weight 0.1 it throws. Negative weights
                    // already count as 0 through the max above.
                    if (jf < 0 || jf >= static_cast<float>(boneCount)) {
                        if (k[c] > 0)
                            throw ModelError("mesh \"" + meshName + "\" weights joint " + std::to_string(static_cast<long long>(jf)) +
                                             " of a skin with " + std::to_string(boneCount));
                        jf = 0;
                    }
                    b[c] = static_cast<int>(jf);
                }
                g.weights.push_back({k[0], k[1], k[2], k[3], b[0], b[1], b[2], b[3]});
            }
        } else {
            g.weights.resize(base + n);
        }

        if (p.targets.size() > shapeCount)
            Log::Warning("model \"" + out_.name_ + "\": mesh \"" + meshName + "\" has primitives with more morph targets than the mesh names");
        for (size_t s = 0; s < shapeCount; ++s) {
            auto delta = [&](const char* name, std::vector<Vector3>& dst) {
                // Padded before the early returns, so a shape array is as long as the positions
                // even if this primitive lacks the target or the attribute.
                dst.resize(base + n);
                if (s >= p.targets.size()) return;
                auto it = p.targets[s].find(name);
                if (it == p.targets[s].end()) return;
                auto v = Floats(it->second, 3, name);
                fits(v, 3, name);
                for (size_t i = 0; i < n; ++i) dst[base + i] = GltfSpace::Position(v[3 * i], v[3 * i + 1], v[3 * i + 2]);
            };
            delta("POSITION", g.shapePositions[s]);
            delta("NORMAL", g.shapeNormals[s]);
            delta("TANGENT", g.shapeTangents[s]);
        }
        g.runs.push_back({&p, base, n});
        AddTriangles(p, mode, base, n, g);
    }

    // File indices count from the primitive's first vertex, so base is added to move them into the
    // merged arrays: with base 100, index 5 becomes 105. Without an index accessor the vertices
    // are taken in order, 0 to n - 1.
    void AddTriangles(const tinygltf::Primitive& p, int mode, size_t base, size_t n, Geometry& g) {
        std::vector<std::uint32_t> idx;
        if (p.indices >= 0) {
            idx = Indices(p.indices, n);
            g.wide = g.wide || doc_.accessors[static_cast<size_t>(p.indices)].componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
        } else {
            idx.resize(n);
            for (size_t i = 0; i < n; ++i) idx[i] = static_cast<std::uint32_t>(i);
        }
        std::vector<int> tri = Triangles(mode, idx);
        for (int& t : tri) t += static_cast<int>(base);
        g.triangles.push_back(std::move(tri));
    }

    // Names come from targetNames in the mesh extras where it holds a non-empty string, otherwise
    // from the position, such as Target2. The count is the largest over the primitives, since they
    // share the mesh's shapes.
    std::vector<std::string> ShapeNames(const tinygltf::Mesh& m) {
        size_t count = 0;
        for (const auto& p : m.primitives) count = std::max(count, p.targets.size());
        if (count > static_cast<size_t>(Model::MaxBlendShapes))
            throw ModelError("mesh \"" + m.name + "\" has " + std::to_string(count) + " morph targets, more than " +
                             std::to_string(Model::MaxBlendShapes));
        Json extras = ParseExtras(m.extras_json_string);
        std::vector<std::string> names;
        for (size_t i = 0; i < count; ++i) {
            std::string name = "Target" + std::to_string(i);
            if (extras.is_object() && extras.contains("targetNames") && extras["targetNames"].is_array() &&
                i < extras["targetNames"].size() && extras["targetNames"][i].is_string() &&
                !extras["targetNames"][i].get<std::string>().empty())
                name = extras["targetNames"][i].get<std::string>();
            // Shape names are the lookup key: a repeated one gets a suffix.
            std::string unique = name;
            // Tries suffixes until one is free: three shapes called Smile become Smile, Smile.1
            // and Smile.2. Generated names take the same test, as a file may itself use Target1.
            for (int k = 1; std::find(names.begin(), names.end(), unique) != names.end(); ++k) unique = name + "." + std::to_string(k);
            names.push_back(unique);
        }
        return names;
    }

    // Builds once per pair of mesh and skin, because joint numbers are checked against the skin
    // and the bind poses come from it. Both indexes are used without a test, so the caller must
    // have checked them.
    int BuildMesh(int meshIndex, int skin) {
        if (auto it = meshOf_.find({meshIndex, skin}); it != meshOf_.end()) return it->second;
        const tinygltf::Mesh& src = doc_.meshes[static_cast<size_t>(meshIndex)];
        std::string name = src.name.empty() ? "Mesh" + std::to_string(meshIndex) : src.name;
        int boneCount = skin >= 0 ? static_cast<int>(doc_.skins[static_cast<size_t>(skin)].joints.size()) : 0;
        std::vector<std::string> shapes = ShapeNames(src);
        Geometry g;
        g.shapePositions.resize(shapes.size());
        g.shapeNormals.resize(shapes.size());
        g.shapeTangents.resize(shapes.size());
        for (const auto& p : src.primitives) ReadPrimitive(p, boneCount, shapes.size(), g, name);

        auto mesh = std::make_shared<Mesh>();
        mesh->name = name;
        mesh->SetVertices(g.positions);
        // Normals and tangents are set only if no primitive had to pad them, while texture
        // coordinates and colours need just one primitive that has them.
        if (g.allNormals) mesh->SetNormals(g.normals);
        if (g.allTangents) mesh->SetTangents(g.tangents);
        if (g.anyUv0) mesh->SetUVs(0, g.uv0);
        if (g.anyUv1) mesh->SetUVs(1, g.uv1);
        if (g.anyColors) mesh->SetColors(g.colors);
        if (g.wide) mesh->SetIndexFormat(IndexFormat::UInt32);
        mesh->SetSubMeshCount(static_cast<int>(g.triangles.size()));
        for (size_t s = 0; s < g.triangles.size(); ++s) mesh->SetTriangles(g.triangles[s], static_cast<int>(s));
        // Normals are derived from the triangles, so this has to wait until the submeshes are
        // filled.
        if (!g.allNormals) mesh->RecalculateNormals();
        // Tangents for part of a mesh only cannot be drawn: all are derived then.
        if (g.anyTangents && !g.allTangents && g.anyUv0) mesh->RecalculateTangents();
        // A shape is fully applied at weight 100, which is why glTF weights are multiplied by 100
        // elsewhere. Normal and tangent deltas are dropped if the file's base vectors were not
        // used, since they are offsets from those.
        for (size_t s = 0; s < shapes.size(); ++s)
            mesh->AddBlendShapeFrame(shapes[s], 100, g.shapePositions[s], g.allNormals ? g.shapeNormals[s] : std::vector<Vector3>{},
                                     g.allTangents ? g.shapeTangents[s] : std::vector<Vector3>{});
        if (skin >= 0) {
            mesh->SetBoneWeights(g.weights);
            mesh->SetBindposes(BindPoses(skin));
        }
        mesh->RecalculateBounds();
        int index = static_cast<int>(out_.meshes_.size());
        out_.meshes_.push_back(std::move(mesh));
        meshOf_[{meshIndex, skin}] = index;
        return index;
    }

    // The result is in joint order, like node.bones. A skin without matrices gets identities,
    // surplus matrices are ignored, and too few throw because the copy would run past the data.
    std::vector<Matrix4x4> BindPoses(int skin) {
        const tinygltf::Skin& s = doc_.skins[static_cast<size_t>(skin)];
        std::vector<Matrix4x4> out(s.joints.size(), Matrix4x4::identity);
        if (s.inverseBindMatrices < 0) return out;
        auto m = Floats(s.inverseBindMatrices, 16, "inverseBindMatrices");
        if (m.size() < 16 * s.joints.size())
            throw ModelError("skin " + std::to_string(skin) + " has fewer inverse bind matrices than joints");
        for (size_t j = 0; j < s.joints.size(); ++j) {
            Matrix4x4 b;
            std::copy_n(&m[16 * j], 16, b.m);
            out[j] = GltfSpace::Matrix(b);
        }
        return out;
    }

    // Links a node to its mesh, materials, shape weights and skin. The skin and its joints are
    // checked first because BuildMesh and BindPoses index them directly.
    void ReadNodeMesh(int index) {
        const tinygltf::Node& n = doc_.nodes[static_cast<size_t>(index)];
        ModelNode& node = out_.nodes_[static_cast<size_t>(index)];
        if (n.mesh < 0) return;
        if (static_cast<size_t>(n.mesh) >= doc_.meshes.size())
            throw ModelError("node " + std::to_string(index) + " names a missing mesh " + std::to_string(n.mesh));
        int skin = n.skin;
        if (skin >= 0) {
            if (static_cast<size_t>(skin) >= doc_.skins.size())
                throw ModelError("node " + std::to_string(index) + " names a missing skin " + std::to_string(skin));
            const tinygltf::Skin& s = doc_.skins[static_cast<size_t>(skin)];
            if (s.joints.empty() || s.joints.size() > static_cast<size_t>(Model::MaxBones))
                throw ModelError("skin " + std::to_string(skin) + " has " + std::to_string(s.joints.size()) + " joints");
            for (int j : s.joints)
                if (j < 0 || static_cast<size_t>(j) >= doc_.nodes.size())
                    throw ModelError("skin " + std::to_string(skin) + " names a missing joint node " + std::to_string(j));
        }
        // node.mesh counts the engine's meshes and fileMesh the file's. They differ once meshes
        // are built in another order or one mesh is built for two skins.
        node.mesh = BuildMesh(n.mesh, skin);
        node.fileMesh = n.mesh;
        const Mesh& mesh = *out_.meshes_[static_cast<size_t>(node.mesh)];
        const tinygltf::Mesh& src = doc_.meshes[static_cast<size_t>(n.mesh)];
        // One entry per primitive, in the order of the submeshes.
        for (const auto& p : src.primitives) node.materials.push_back(MaterialIndex(p.material));
        // Weights on the node replace the mesh's defaults as a whole. A file weight of 0.25
        // becomes 25, and entries beyond the shape count are ignored.
        const std::vector<double>& w = n.weights.empty() ? src.weights : n.weights;
        for (size_t i = 0; i < w.size() && i < static_cast<size_t>(mesh.blendShapeCount()); ++i)
            node.blendShapeWeights.push_back(OutsideNumber::ToFloatOr(w[i], 0.0f, -MaxMorphWeight, MaxMorphWeight) * 100.0f);
        // Blend shapes alone also make a node skinned. Such a node has no bones or root bone, so
        // the method ends just below.
        node.skinned = skin >= 0 || mesh.blendShapeCount() > 0;
        if (skin < 0) return;
        const tinygltf::Skin& s = doc_.skins[static_cast<size_t>(skin)];
        node.bones.assign(s.joints.begin(), s.joints.end());
        // The skeleton entry is optional and may name a node that is no joint. If it is unusable
        // the first joint serves, which exists because skins without joints were refused above.
        int root = s.skeleton >= 0 && static_cast<size_t>(s.skeleton) < doc_.nodes.size() ? s.skeleton : s.joints[0];
        node.rootBone = root;
        auto at = std::find(s.joints.begin(), s.joints.end(), root);
        // The bind pose of the root bone takes the mesh into that bone's space;
        // a root bone that is not a joint has none, so the rest pose serves.
        Matrix4x4 toRoot = at != s.joints.end() ? mesh.bindposes()[static_cast<size_t>(at - s.joints.begin())]
                                                : restWorld_[static_cast<size_t>(root)].inverse() * restWorld_[static_cast<size_t>(index)];
        node.localBounds = mesh.bounds().Transformed(toRoot);
    }

    // ---- animations ----

    void ReadAnimation(int index) {
        // A failing channel is logged and skipped while the others still go in. ModelError comes
        // from the checks and accessor reads, ArgumentError from AddCurve. The clip is added even
        // if no curve is left, so clip indexes match the file's animations.
        const tinygltf::Animation& a = doc_.animations[static_cast<size_t>(index)];
        auto clip = std::make_shared<AnimationClip>(a.name.empty() ? "Animation" + std::to_string(index) : a.name);
        for (size_t c = 0; c < a.channels.size(); ++c) {
            try {
                ReadChannel(a, a.channels[c], *clip);
            } catch (const ModelError& e) {
                Log::Warning("model \"" + out_.name_ + "\": clip \"" + clip->name + "\" channel " + std::to_string(c) +
                             " left out: " + e.what());
            } catch (const ArgumentError& e) {
                Log::Warning("model \"" + out_.name_ + "\": clip \"" + clip->name + "\" channel " + std::to_string(c) +
                             " left out: " + e.what());
            }
        }
        out_.clips_.push_back(std::move(clip));
    }

    void ReadChannel(const tinygltf::Animation& a, const tinygltf::AnimationChannel& ch, AnimationClip& clip) {
        if (ch.target_node < 0 || static_cast<size_t>(ch.target_node) >= doc_.nodes.size())
            throw ModelError("it targets a missing node");
        if (ch.sampler < 0 || static_cast<size_t>(ch.sampler) >= a.samplers.size()) throw ModelError("it names a missing sampler");
        const tinygltf::AnimationSampler& s = a.samplers[static_cast<size_t>(ch.sampler)];
        Interpolation interp = Interpolation::Linear;
        if (s.interpolation == "STEP") interp = Interpolation::Step;
        else if (s.interpolation == "CUBICSPLINE") interp = Interpolation::CubicSpline;
        else if (!s.interpolation.empty() && s.interpolation != "LINEAR") throw ModelError("unknown interpolation " + s.interpolation);
        std::vector<float> times = Floats(s.input, 1, "animation input");
        // Taken now because times is moved into the clip further down.
        const size_t keys = times.size();
        // A cubic spline key stores an in-tangent, a value and an out-tangent, so 2 translation
        // keys need 2 * 3 * 3 = 18 floats, against 6 for the other modes.
        const size_t perKey = interp == Interpolation::CubicSpline ? 3 : 1;
        std::string path = out_.NodePath(ch.target_node);
        if (ch.target_path == "translation" || ch.target_path == "scale") {
            std::vector<float> v = Floats(s.output, 3, "animation output");
            if (v.size() != keys * perKey * 3) throw ModelError("its output does not match its keys");
            bool translation = ch.target_path == "translation";
            // Mirrors x in place. The step of three also reaches the tangents of cubic keys, which
            // have to be mirrored like the values. Scales stay as they are.
            if (translation)
                for (size_t i = 0; i < v.size(); i += 3) v[i] = -v[i];
            clip.AddCurve(path, translation ? CurveProperty::Position : CurveProperty::Scale, interp, std::move(times), std::move(v));
        } else if (ch.target_path == "rotation") {
            std::vector<float> v = Floats(s.output, 4, "animation output");
            if (v.size() != keys * perKey * 4) throw ModelError("its output does not match its keys");
            // Mirroring x keeps a quaternion's x and w and negates y and z: a turn about x looks
            // the same in the mirror, while turns about y and z reverse. Tangents change in the
            // same way.
            for (size_t i = 0; i < v.size(); i += 4) {
                v[i + 1] = -v[i + 1];
                v[i + 2] = -v[i + 2];
            }
            clip.AddCurve(path, CurveProperty::Rotation, interp, std::move(times), std::move(v));
        } else if (ch.target_path == "weights") {
            std::vector<float> v = Floats(s.output, 1, "animation output");
            // The test for no keys has to come first, as the modulo would divide by zero.
            if (keys == 0 || v.size() % (keys * perKey) != 0 || v.empty()) throw ModelError("its output does not match its keys");
            // The shape count follows from the sizes: 10 values over 2 linear keys give 5 shapes
            // per key.
            int shapes = static_cast<int>(v.size() / (keys * perKey));
            for (float& f : v) f *= 100.0f;
            clip.AddCurve(path, CurveProperty::BlendShape, interp, std::move(times), std::move(v), shapes);
        } else {
            throw ModelError("unknown target path \"" + ch.target_path + "\"");
        }
    }
};

std::shared_ptr<Model> GltfReader::Read(std::string name) {
    auto model = std::shared_ptr<Model>(new Model());
    // Set before Run, whose warnings quote the name. If Run throws, the half-filled model is
    // released and the caller gets only the exception.
    model->name_ = std::move(name);
    Impl(doc_, *model).Run();
    return model;
}

}  // namespace vestrel
