/*
 * Finds the open borders of a triangle list, links border vertices that lie close together on
 * different stretches, and gives each linked group one weight and one displacement. CloseSlits
 * counts edge uses, collects border vertices with their neighbours, joins pairs through a
 * union-find and rewrites the groups last. Edges, vertices and groups are walked in order of first
 * appearance, so hash order does not affect the result.
 */
#include "avatars/SkirtSlitClosing.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

namespace vestrel {
namespace {

struct UnionFind {
    std::unordered_map<int, int> parent;

    // Climbs to the root and points visited entries at their grandparent on the way, which
    // shortens later climbs. A vertex that was never added is returned as its own root.
    int Find(int x) {
        for (;;) {
            auto it = parent.find(x);
            if (it == parent.end() || it->second == x) return x;
            int p = it->second;
            auto pp = parent.find(p);
            int g = pp != parent.end() ? pp->second : p;
            it->second = g;
            x = g;
        }
    }
    // Tells vertices that were linked to a partner from those that were not, which Find alone
    // cannot.
    bool Has(int x) const { return parent.count(x) != 0; }
};

long long EdgeKey(int a, int b) {
    int lo = std::min(a, b), hi = std::max(a, b);
    // The smaller index goes in the high half, so edges 3 to 7 and 7 to 3 get the same key.
    return (static_cast<long long>(lo) << 32) | static_cast<unsigned>(hi);
}

}  // namespace

int SkirtSlitClosing::CloseSlits(const std::vector<int>& tris, const std::vector<Vector3>& verts,
                                 std::vector<BoneWeight>& weights, std::vector<Vector3>& fitPos) {
    const int n = static_cast<int>(std::min({verts.size(), weights.size(), fitPos.size()}));
    auto valid = [n](int i) { return i >= 0 && i < n; };

    // Edge use, in order of first use.
    std::unordered_map<long long, int> uses;
    std::vector<std::pair<int, int>> order;
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        int c[3] = {tris[t], tris[t + 1], tris[t + 2]};
        if (!valid(c[0]) || !valid(c[1]) || !valid(c[2])) continue;
        for (int k = 0; k < 3; ++k) {
            int a = c[k], b = c[(k + 1) % 3];
            auto [it, fresh] = uses.emplace(EdgeKey(a, b), 0);
            if (fresh) order.emplace_back(std::min(a, b), std::max(a, b));
            ++it->second;
        }
    }

    // Border vertices in order of first appearance, with their border neighbours.
    std::vector<int> border;
    std::unordered_map<int, std::set<int>> neighbours;
    for (auto [a, b] : order) {
        // An edge used by a single triangle lies on a border; one used twice or more is inside the
        // surface or shared.
        if (uses[EdgeKey(a, b)] != 1) continue;
        for (auto [end, other] : {std::pair{a, b}, std::pair{b, a}}) {
            auto [it, fresh] = neighbours.try_emplace(end);
            if (fresh) border.push_back(end);
            it->second.insert(other);
        }
    }

    UnionFind uf;
    int merges = 0;
    const float limit = SlitWidth * SlitWidth;
    for (size_t i = 0; i < border.size(); ++i) {
        int a = border[i];
        const std::set<int>& na = neighbours[a];
        for (size_t j = i + 1; j < border.size(); ++j) {
            int b = border[j];
            if ((verts[static_cast<size_t>(a)] - verts[static_cast<size_t>(b)]).sqrMagnitude() > limit) continue;
            // Two ends of the same border edge are close by nature and must not be welded.
            if (na.count(b)) continue;
            const std::set<int>& nb = neighbours[b];
            // Vertices that follow each other along one border share a neighbour: not lips.
            bool shared = std::any_of(na.begin(), na.end(), [&nb](int x) { return nb.count(x) != 0; });
            if (shared) continue;
            int ra = uf.Find(a), rb = uf.Find(b);
            uf.parent.try_emplace(ra, ra);
            uf.parent.try_emplace(rb, rb);
            if (ra != rb) {
                // Links chain: if a joins b and b joins c, all three form one group, even when a
                // and c are farther apart than SlitWidth.
                uf.parent[ra] = rb;
                ++merges;
            }
        }
    }
    if (merges == 0) return 0;

    std::vector<int> roots;
    std::unordered_map<int, std::vector<int>> groups;
    for (int v : border) {
        if (!uf.Has(v)) continue;
        int r = uf.Find(v);
        auto [it, fresh] = groups.try_emplace(r);
        if (fresh) roots.push_back(r);
        it->second.push_back(v);
    }

    int closed = 0;
    for (int r : roots) {
        const std::vector<int>& members = groups[r];
        if (members.size() < 2) continue;
        // Weights are summed per bone over the whole group before Top4 cuts them down, so a bone
        // carried weakly by many members can still count.
        Mix totals;
        Vector3 offset;
        for (int m : members) {
            for (auto [bone, w] : Influences(weights[static_cast<size_t>(m)]))
                if (w > 0) totals.Add(bone, w);
            offset += fitPos[static_cast<size_t>(m)] - verts[static_cast<size_t>(m)];
        }
        BoneWeight shared = Top4(totals);
        Vector3 mean = offset / static_cast<float>(members.size());
        for (int m : members) {
            weights[static_cast<size_t>(m)] = shared;
            // The mean is added to the original position, so the lips keep their modelled spacing:
            // displacements of 0.004 and 0 along one direction both become 0.002.
            fitPos[static_cast<size_t>(m)] = verts[static_cast<size_t>(m)] + mean;
            ++closed;
        }
    }
    return closed;
}

}  // namespace vestrel
