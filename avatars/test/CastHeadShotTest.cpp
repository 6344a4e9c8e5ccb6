// A headless render of the Snow casting head mounted on its performer, from
// the front and from the side. VESTREL_TEST_KEEP=1 keeps the pictures in the
// temporary folder to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "avatars/CastHeadRuntime.h"
#include "avatars/test/ShotStudio.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/model/Model.h"
#include "engine/render/Renderer.h"

using namespace vestrel;
namespace fs = std::filesystem;

namespace {

constexpr int W = 360, H = 360;

// Searches depth first with the parent before its children, so the first match in that order wins
// when names repeat. The start must not be null; a null result means no object in the subtree has
// the name.
Transform* FindDeep(Transform* t, const std::string& name) {
    if (t->gameObject()->name() == name) return t;
    for (int i = 0; i < t->childCount(); ++i)
        if (Transform* hit = FindDeep(t->GetChild(i), name)) return hit;
    return nullptr;
}

TEST(CastHeadShot, SnowHeadOnItsPerformer) {
    const char* assets = std::getenv("VESTREL_MODEL_ASSETS");
    if (!assets) GTEST_SKIP() << "VESTREL_MODEL_ASSETS not set";
    std::vector<fs::path> roots{assets};
    if (const char* dir = std::getenv("VESTREL_ASSETS")) roots.emplace_back(dir);
    Resources::SetRoots(roots);
    test::ShotStudio studio;
    // An empty text means the studio opened. Otherwise it is closed here, because the skip returns
    // at once and the clean-up at the end never runs.
    if (std::string why = studio.Open(W, H); !why.empty()) {
        studio.Close();
        GTEST_SKIP() << why;
    }

    auto body = Model::Load("Performers/Harin");
    ASSERT_NE(body, nullptr);
    GameObject* performer = body->Instantiate(nullptr);
    Transform* head = FindDeep(performer->transform(), "Group_4");
    ASSERT_NE(head, nullptr);
    GameObject* cast = MountCastingHead(fs::path(assets) / "CastHeads/snow/snow.casthead", head);
    ASSERT_NE(cast, nullptr);
    ASSERT_NE(cast->transform()->Find("Groom/L_SilverWaves"), nullptr) << "the Snow head did not load";

    // The body's own hair comes off when a head is mounted, as the avatar does.
    for (Renderer* r : performer->GetComponentsInChildren<Renderer>(true)) {
        const std::string& n = r->gameObject()->name();
        // Finding the prefix at position 0 is a starts-with test; a name that merely contains it
        // later does not match.
        if (n.rfind("HarinCrown_", 0) == 0 || n.rfind("HarinLocks_", 0) == 0) r->enabled = false;
    }
    // A point 0.09 above the head's origin in its own space, turned into world space, so both
    // shots and both coverage checks use the same target.
    Vector3 face = head->TransformPoint(Vector3(0, 0.09f, 0));
    struct View {
        const char* file;
        Vector3 from;
    };
    for (View v : {View{"snow_head_front.png", Vector3(0, 0.02f, 0.75f)}, View{"snow_head_side.png", Vector3(0.6f, 0.05f, 0.4f)}}) {
        auto img = studio.Shoot(face, v.from, 30, "vestrel-casthead-shots", v.file);
        ASSERT_TRUE(img.has_value());
        EXPECT_GT(studio.Covered(*img, face, 20), 0.9f) << v.file;
    }
    Scene::Clear();
    Model::ClearCache();
    studio.Close();
    // The roots were set through a static call, so they are emptied here rather than left for
    // whatever test runs next.
    Resources::SetRoots({});
}

}  // namespace
