/*
 * Reads the VRM extension of a loaded model into one version-independent VrmDocument. Read picks
 * the 1.0 or 0.x path; both funnel into the same checks for bones, shapes and joints, and convert
 * names, weights and vectors to one convention. Optional fields of the wrong type fall back to
 * defaults, while a reference to a missing node, shape or collider, or a count over its limit,
 * throws and refuses the whole document. Spring data is flattened so that springs refer to
 * colliders directly by index.
 */
#include "engine/model/VrmDocument.h"

#include <cmath>
#include <map>
#include <stdexcept>

#include "engine/core/OutsideNumber.h"
#include "engine/model/GltfSpace.h"
#include "engine/model/Model.h"

namespace vestrel {

namespace {

// The file's data is checked, not trusted: a field of the wrong type reads as absent.
const Json* Member(const Json& j, const char* key) {
    if (!j.is_object()) return nullptr;
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

// A missing field and one that ToFloat yields no value for both give the fallback, so callers
// can't tell them apart.
float Number(const Json& j, const char* key, float fallback) {
    const Json* v = Member(j, key);
    if (!v) return fallback;
    return OutsideNumber::ToFloat(*v, -Model::MaxCoordinate, Model::MaxCoordinate).value_or(fallback);
}

// Gives the index, -1 when absent or not an integer, and -2 when negative or at least 2^30. Both
// negatives fail the later range checks, so callers need not test for them here. The value is read
// as long long first so that the range test precedes the narrowing to int.
int Index(const Json& j, const char* key) {
    const Json* v = Member(j, key);
    if (!v || !v->is_number_integer()) return -1;
    auto i = v->get<long long>();
    return i >= 0 && i < (1ll << 30) ? static_cast<int>(i) : -2;  // -2: present but absurd
}

// For bare array elements, where there is no absent case to tell apart: everything unusable is -1.
int AsIndex(const Json& v) {
    if (!v.is_number_integer()) return -1;
    auto i = v.get<long long>();
    return i >= 0 && i < (1ll << 30) ? static_cast<int>(i) : -1;
}

std::string Text(const Json& j, const char* key) {
    const Json* v = Member(j, key);
    return v && v->is_string() ? v->get<std::string>() : std::string();
}

// glTF's right-handed vectors into ours; 0.x files were turned as well.
Vector3 FromFile(float x, float y, float z, bool turned) {
    // The file's (1, 2, 3) becomes (-1, 2, 3) by the mirrored x, and (1, 2, -3) when the half turn
    // is applied too.
    Vector3 v = GltfSpace::Position(x, y, z);
    return turned ? Vector3(-v.x, v.y, -v.z) : v;
}

// The 1.0 form, [x, y, z]. One bad component discards the whole vector. The fallback is returned
// without conversion, so callers must give it in engine space.
Vector3 ArrayVector(const Json& j, const char* key, Vector3 fallback, bool turned) {
    const Json* v = Member(j, key);
    if (!v || !v->is_array() || v->size() != 3) return fallback;
    float c[3];
    for (size_t i = 0; i < 3; ++i) {
        auto f = OutsideNumber::ToFloat((*v)[i], -Model::MaxCoordinate, Model::MaxCoordinate);
        if (!f) return fallback;
        c[i] = *f;
    }
    return FromFile(c[0], c[1], c[2], turned);
}

// The 0.x form, {"x":, "y":, "z":}. Unlike the array form, a missing or bad component reads as 0
// and the others are kept; the fallback is used only when the object itself is absent.
Vector3 ObjectVector(const Json& j, const char* key, Vector3 fallback, bool turned) {
    const Json* v = Member(j, key);
    if (!v || !v->is_object()) return fallback;
    return FromFile(Number(*v, "x", 0), Number(*v, "y", 0), Number(*v, "z", 0), turned);
}

// Fills one document from one model. It holds references to both, and its joint count and mesh
// lookup run across the whole read, so each document needs a fresh Reader.
class Reader {
public:
    Reader(const Model& model, VrmDocument& doc) : model_(model), doc_(doc) {}

    // Run on a file's node index before it is used to index nodes(); it also catches the -1 and -2
    // that Index returns.
    void Node(int node, const std::string& what) const {
        if (node < 0 || static_cast<size_t>(node) >= model_.nodes().size())
            throw std::runtime_error(what + " names a missing node " + std::to_string(node));
    }

    // Node has to pass first, because the next line indexes by b.node. A node without a mesh
    // counts as having 0 shapes, so any bind to it is refused.
    void Shape(const VrmDocument::ShapeBind& b, const std::string& what) const {
        Node(b.node, what);
        int mesh = model_.nodes()[static_cast<size_t>(b.node)].mesh;
        int shapes = mesh < 0 ? 0 : model_.meshes()[static_cast<size_t>(mesh)]->blendShapeCount();
        if (b.shape < 0 || b.shape >= shapes)
            throw std::runtime_error(what + " names shape " + std::to_string(b.shape) + " of a mesh with " +
                                     std::to_string(shapes));
        if (!std::isfinite(b.weight)) throw std::runtime_error(what + " has a weight that is not a number");
    }

    void Bone(const std::string& name, int node, bool version0) {
        std::optional<HumanBone> bone;
        // 1.0 counts thumb segments from the metacarpal; ours (and 0.x) from the proximal.
        std::string n = name;
        // The else matters: leftThumbMetacarpal becomes leftThumbProximal and must not be renamed
        // again to leftThumbIntermediate in the same pass.
        if (!version0) {
            for (const char* side : {"left", "right"}) {
                std::string s = side;
                if (n == s + "ThumbMetacarpal") n = s + "ThumbProximal";
                else if (n == s + "ThumbProximal") n = s + "ThumbIntermediate";
            }
        }
        bone = HumanBoneFromName(n);
        // The node of an unused role is not checked, so a bad index there does not refuse the
        // file.
        if (!bone) return;  // a role we do not use
        Node(node, "humanoid bone \"" + name + "\"");
        // If a role appears twice, the later entry wins.
        doc_.humanBones[static_cast<size_t>(*bone)] = node;
    }

    void CountJoint() {
        // Counts over all springs of the document, not per spring, and throws before the joint is
        // stored.
        if (++joints_ > VrmDocument::MaxSpringJoints) throw std::runtime_error("too many spring joints");
    }

    // 0.x binds name meshes: the nodes showing each, looked up once.
    const std::vector<int>& NodesShowing(int mesh) {
        // Keyed by the file's mesh index, which may differ from the index into Model::meshes(). If
        // nodes 2 and 5 show file mesh 3, the entry for 3 is {2, 5}. Nodes without a mesh are left
        // out.
        if (nodesOfMesh_.empty())
            for (size_t n = 0; n < model_.nodes().size(); ++n)
                if (int m = model_.nodes()[n].fileMesh; m >= 0) nodesOfMesh_[m].push_back(static_cast<int>(n));
        // Static, so that the returned reference stays valid when nothing is found.
        static const std::vector<int> none;
        auto it = nodesOfMesh_.find(mesh);
        return it == nodesOfMesh_.end() ? none : it->second;
    }

    // The common end of both versions. Every bind is checked before the expression is stored, and
    // one bad bind refuses the document.
    void Expression(VrmDocument::Expression e) {
        if (doc_.expressions.size() >= VrmDocument::MaxExpressions) throw std::runtime_error("too many expressions");
        for (const auto& b : e.binds) Shape(b, "expression \"" + e.name + "\"");
        doc_.expressions.push_back(std::move(e));
    }

    // In 1.0 the springs come from a separate extension, passed as `springs`, which may be null.
    void Version1(const Json& vrm, const Json* springs) {
        doc_.majorVersion = 1;
        doc_.title = Text(Member(vrm, "meta") ? *Member(vrm, "meta") : Json(), "name");
        const Json* humanoid = Member(vrm, "humanoid");
        const Json* bones = humanoid ? Member(*humanoid, "humanBones") : nullptr;
        // The bone map is required, unlike expressions and springs, which may be missing.
        if (!bones || !bones->is_object()) throw std::runtime_error("it has no humanoid bone map");
        // A bone entry without a usable node gives a negative index, which Bone refuses if the
        // role is one it uses.
        for (auto it = bones->begin(); it != bones->end(); ++it) Bone(it.key(), Index(it.value(), "node"), false);
        if (const Json* ex = Member(vrm, "expressions"))
            for (const char* group : {"preset", "custom"}) {
                const Json* list = Member(*ex, group);
                // Either group may be absent; the other is still read. Both feed the same list, so
                // preset and custom names share one namespace.
                if (!list || !list->is_object()) continue;
                for (auto it = list->begin(); it != list->end(); ++it) {
                    VrmDocument::Expression e;
                    e.name = it.key();
                    const Json* binary = Member(it.value(), "isBinary");
                    e.isBinary = binary && binary->is_boolean() && binary->get<bool>();
                    const Json* binds = Member(it.value(), "morphTargetBinds");
                    if (binds && binds->is_array()) {
                        // Checked before the loop, so an oversized list is refused without being
                        // copied.
                        if (binds->size() > VrmDocument::MaxBindsPerExpression) throw std::runtime_error("an expression has too many binds");
                        // 1.0 binds name the node directly, and their weights are stored as
                        // written, 1 when absent.
                        for (const Json& b : *binds)
                            e.binds.push_back({Index(b, "node"), Index(b, "index"), Number(b, "weight", 1)});
                    }
                    Expression(std::move(e));
                }
            }
        if (springs) SpringsVersion1(*springs);
    }

    // Colliders, then groups, then springs: each stage checks its indices against the list the
    // stage before it built.
    void SpringsVersion1(const Json& s) {
        const Json* colliders = Member(s, "colliders");
        if (colliders && colliders->is_array()) {
            if (colliders->size() > VrmDocument::MaxColliders) throw std::runtime_error("too many spring colliders");
            for (const Json& c : *colliders) {
                VrmDocument::Collider col;
                col.node = Index(c, "node");
                Node(col.node, "a spring collider");
                const Json* shape = Member(c, "shape");
                const Json* sphere = shape ? Member(*shape, "sphere") : nullptr;
                if (!sphere && shape) sphere = Member(*shape, "capsule");  // its head sphere stands in
                if (sphere) {
                    col.offset = ArrayVector(*sphere, "offset", Vector3::zero, false);
                    col.radius = std::max(0.0f, Number(*sphere, "radius", 0));
                }
                // Stored even when no shape was found, so that a collider's place in the list
                // equals its index in the file, which the groups rely on.
                doc_.colliders.push_back(col);
            }
        }
        // Groups name colliders; springs name groups. Flattened to collider indices.
        std::vector<std::vector<int>> groups;
        if (const Json* g = Member(s, "colliderGroups"); g && g->is_array())
            for (const Json& group : *g) {
                std::vector<int> members;
                if (const Json* m = Member(group, "colliders"); m && m->is_array())
                    for (const Json& i : *m) {
                        int c = AsIndex(i);
                        if (c < 0 || static_cast<size_t>(c) >= doc_.colliders.size())
                            throw std::runtime_error("a collider group names a missing collider");
                        members.push_back(c);
                    }
                // An empty or malformed group still takes its place, or the springs' group indices
                // would shift.
                groups.push_back(std::move(members));
            }
        const Json* springs = Member(s, "springs");
        if (!springs || !springs->is_array()) return;
        if (springs->size() > VrmDocument::MaxSprings) throw std::runtime_error("too many springs");
        for (const Json& sp : *springs) {
            VrmDocument::Spring spring;
            spring.name = Text(sp, "name");
            if (const Json* joints = Member(sp, "joints"); joints && joints->is_array())
                for (const Json& j : *joints) {
                    // Counted before anything is read, so the total limit holds even when one
                    // spring lists a huge number of joints.
                    CountJoint();
                    VrmDocument::Joint joint;
                    joint.node = Index(j, "node");
                    Node(joint.node, "spring \"" + spring.name + "\"");
                    joint.stiffness = Number(j, "stiffness", 1);
                    joint.gravityPower = Number(j, "gravityPower", 0);
                    joint.dragForce = Number(j, "dragForce", 0.5f);
                    joint.hitRadius = Number(j, "hitRadius", 0);
                    joint.gravityDir = ArrayVector(j, "gravityDir", Vector3(0, -1, 0), false);
                    spring.joints.push_back(joint);
                }
            if (const Json* g = Member(sp, "colliderGroups"); g && g->is_array())
                for (const Json& i : *g) {
                    int k = AsIndex(i);
                    if (k < 0 || static_cast<size_t>(k) >= groups.size()) throw std::runtime_error("a spring names a missing collider group");
                    // With groups {0, 2} and {2}, a spring naming both gets {0, 2, 2}: repeats are
                    // kept and count towards the limit, which is tested after each group is added.
                    spring.colliders.insert(spring.colliders.end(), groups[static_cast<size_t>(k)].begin(), groups[static_cast<size_t>(k)].end());
                    if (spring.colliders.size() > VrmDocument::MaxColliders) throw std::runtime_error("a spring names too many colliders");
                }
            doc_.springs.push_back(std::move(spring));
        }
    }

    // Differs from Version1 in shape: bones come as an array of entries, expressions bind meshes
    // instead of nodes, and the springs sit inside the same extension.
    void Version0(const Json& vrm) {
        doc_.majorVersion = 0;
        doc_.title = Text(Member(vrm, "meta") ? *Member(vrm, "meta") : Json(), "title");
        const Json* humanoid = Member(vrm, "humanoid");
        const Json* bones = humanoid ? Member(*humanoid, "humanBones") : nullptr;
        if (!bones || !bones->is_array()) throw std::runtime_error("it has no humanoid bone map");
        for (const Json& b : *bones) Bone(Text(b, "bone"), Index(b, "node"), true);
        const Json* master = Member(vrm, "blendShapeMaster");
        const Json* groups = master ? Member(*master, "blendShapeGroups") : nullptr;
        if (groups && groups->is_array())
            for (const Json& g : *groups) {
                VrmDocument::Expression e;
                e.name = PresetName(Text(g, "presetName"), Text(g, "name"));
                const Json* binary = Member(g, "isBinary");
                e.isBinary = binary && binary->is_boolean() && binary->get<bool>();
                if (const Json* binds = Member(g, "binds"); binds && binds->is_array()) {
                    if (binds->size() > VrmDocument::MaxBindsPerExpression) throw std::runtime_error("an expression has too many binds");
                    for (const Json& b : *binds) {
                        // 0.x names meshes, not nodes, and weighs 0 to 100: every node showing the mesh takes the bind.
                        const std::vector<int>& nodes = NodesShowing(Index(b, "mesh"));
                        // This also catches a missing or absurd mesh index, since the lookup holds
                        // no negative keys.
                        if (nodes.empty()) throw std::runtime_error("expression \"" + e.name + "\" names a mesh no node shows");
                        // One bind can expand into many, so the limit on the file's list above is
                        // not enough; this one bounds the expanded list.
                        if (e.binds.size() + nodes.size() > VrmDocument::MaxBindsPerExpression)
                            throw std::runtime_error("an expression has too many binds");
                        // With nodes 4 and 7 showing the mesh, a bind of weight 50 becomes two
                        // binds of 0.5, one per node, matching the scale of the 1.0 weights.
                        for (int n : nodes) e.binds.push_back({n, Index(b, "index"), Number(b, "weight", 100) / 100});
                    }
                }
                Expression(std::move(e));
            }
        if (const Json* secondary = Member(vrm, "secondaryAnimation")) SpringsVersion0(*secondary);
    }

    // 0.x preset names as 1.0 spells them.
    static std::string PresetName(const std::string& preset, const std::string& name) {
        // A known preset wins over the group's own name: "joy" gives "happy" whatever the name is.
        // Otherwise the name is used, and the preset text only when the name is empty. The
        // comparison is case-sensitive.
        static const std::pair<const char*, const char*> map[] = {
            {"joy", "happy"}, {"angry", "angry"}, {"sorrow", "sad"}, {"fun", "relaxed"}, {"a", "aa"}, {"i", "ih"},
            {"u", "ou"}, {"e", "ee"}, {"o", "oh"}, {"blink", "blink"}, {"blink_l", "blinkLeft"}, {"blink_r", "blinkRight"},
            {"lookup", "lookUp"}, {"lookdown", "lookDown"}, {"lookleft", "lookLeft"}, {"lookright", "lookRight"},
            {"neutral", "neutral"}};
        for (auto [from, to] : map)
            if (preset == from) return to;
        return name.empty() ? preset : name;
    }

    // Here a collider group carries its node and its colliders inline, so groups and the
    // document's collider list are built together.
    void SpringsVersion0(const Json& s) {
        std::vector<std::vector<int>> groups;
        if (const Json* g = Member(s, "colliderGroups"); g && g->is_array()) {
            for (const Json& group : *g) {
                int node = Index(group, "node");
                Node(node, "a spring collider group");
                std::vector<int> members;
                if (const Json* c = Member(group, "colliders"); c && c->is_array())
                    for (const Json& col : *c) {
                        if (doc_.colliders.size() >= VrmDocument::MaxColliders) throw std::runtime_error("too many spring colliders");
                        // The size before the push is the index the new collider will get: with 3
                        // already stored, it is 3.
                        members.push_back(static_cast<int>(doc_.colliders.size()));
                        doc_.colliders.push_back({node, ObjectVector(col, "offset", Vector3::zero, true), std::max(0.0f, Number(col, "radius", 0))});
                    }
                groups.push_back(std::move(members));
            }
        }
        const Json* boneGroups = Member(s, "boneGroups");
        if (!boneGroups || !boneGroups->is_array()) return;
        for (const Json& g : *boneGroups) {
            // Read once per group and copied into every joint of its chains; only the node
            // differs.
            VrmDocument::Joint settings;
            // The 0.x field is spelled "stiffiness".
            settings.stiffness = Number(g, "stiffiness", Number(g, "stiffness", 1));
            settings.gravityPower = Number(g, "gravityPower", 0);
            settings.dragForce = Number(g, "dragForce", 0.5f);
            settings.hitRadius = Number(g, "hitRadius", 0);
            settings.gravityDir = ObjectVector(g, "gravityDir", Vector3(0, -1, 0), true);
            std::vector<int> colliders;
            if (const Json* c = Member(g, "colliderGroups"); c && c->is_array())
                for (const Json& i : *c) {
                    int k = AsIndex(i);
                    if (k < 0 || static_cast<size_t>(k) >= groups.size()) throw std::runtime_error("a bone group names a missing collider group");
                    // Gathered once for the group, then copied to each of its chains below.
                    colliders.insert(colliders.end(), groups[static_cast<size_t>(k)].begin(), groups[static_cast<size_t>(k)].end());
                    if (colliders.size() > VrmDocument::MaxColliders) throw std::runtime_error("a bone group names too many colliders");
                }
            const Json* roots = Member(g, "bones");
            // A group without roots adds no spring, but its collider references have been checked
            // by now.
            if (!roots || !roots->is_array()) continue;
            for (const Json& r : *roots) {
                int node = AsIndex(r);
                Node(node, "a spring bone group");
                // A 0.x group names chain roots; the chain runs down each first child.
                VrmDocument::Spring spring;
                spring.name = Text(g, "comment");
                spring.colliders = colliders;
                // One group can yield many springs, one per root, so the limit is tested per chain
                // and not on the number of groups.
                if (doc_.springs.size() >= VrmDocument::MaxSprings) throw std::runtime_error("too many springs");
                // If node 5 has children 6 and 9, and 6 has only 7, the chain is 5, 6, 7; node 9
                // needs a root of its own to swing. The walk ends at a node without children, and
                // CountJoint bounds it.
                for (int n = node; n >= 0;) {
                    CountJoint();
                    VrmDocument::Joint j = settings;
                    j.node = n;
                    spring.joints.push_back(j);
                    const auto& children = model_.nodes()[static_cast<size_t>(n)].children;
                    n = children.empty() ? -1 : children.front();
                }
                doc_.springs.push_back(std::move(spring));
            }
        }
    }

private:
    const Model& model_;
    VrmDocument& doc_;
    int joints_ = 0;
    std::map<int, std::vector<int>> nodesOfMesh_;
};

}  // namespace

// A file carrying both extensions counts as 1.0, the same preference Read applies.
bool VrmDocument::IsVersion0(const Model& model) {
    return !Member(model.extensions(), "VRMC_vrm") && Member(model.extensions(), "VRM");
}

std::optional<VrmDocument> VrmDocument::Read(const Model& model, std::string* error) {
    VrmDocument doc;
    // -1 marks a role without a node. Filled before reading, since Bone writes only the roles the
    // file names.
    doc.humanBones.fill(-1);
    Reader reader(model, doc);
    try {
        const Json& ext = model.extensions();
        // VRMC_springBone is looked up only alongside VRMC_vrm; a 0.x file's springs come from its
        // own extension.
        if (const Json* vrm = Member(ext, "VRMC_vrm"))
            reader.Version1(*vrm, Member(ext, "VRMC_springBone"));
        else if (const Json* old = Member(ext, "VRM"))
            reader.Version0(*old);
        else
            throw std::runtime_error("it is a glTF file without VRM data");
    } catch (const std::exception& e) {
        // The partly filled document is dropped, so callers get a fully checked one or none.
        // `error` is left untouched on success.
        if (error) *error = e.what();
        return std::nullopt;
    }
    return doc;
}

}  // namespace vestrel
