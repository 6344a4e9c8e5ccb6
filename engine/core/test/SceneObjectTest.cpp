/*
 * Checks the life cycle of game objects and behaviours: when callbacks run, what being inactive or
 * destroyed hides, and how lookups walk the hierarchy. Most tests attach a Recorder, which appends
 * its callbacks to one shared list, then drive the scene and compare the whole list, so a missing,
 * extra or reordered call fails. Creation and activation act at once, Start waits for an update
 * pass, and destruction waits for the end of the frame. Tests clear the list midway to drop the
 * calls made by their own setup.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/ArgumentError.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

using namespace vestrel;

namespace {
// Shared by the tests and their behaviours, and emptied before each fixture test, so calls left
// over from an earlier test are not compared.
std::vector<std::string> calls;

// Records every callback as "<object>.<callback>".
class Recorder : public Behaviour {
public:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnGUI() override { Note("OnGUI"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationFocus(bool f) override { Note(f ? "Focus(1)" : "Focus(0)"); }
    void OnApplicationPause(bool p) override { Note(p ? "Pause(1)" : "Pause(0)"); }
    // The prefix is the name of the object the behaviour sits on, so two Recorders on one object
    // cannot be told apart in the list.
    void Note(const char* what) { calls.push_back(name() + "." + what); }
};

// Runs one whole frame in the order the tests rely on. EndFrame comes last because it carries out
// pending destroys; tests that look at the state before that call the passes one by one.
void Frame() {
    Scene::RunUpdate();
    Scene::RunLateUpdate();
    Scene::RunGUI();
    Scene::EndFrame();
}

class SceneObjects : public ::testing::Test {
protected:
    void SetUp() override { calls.clear(); }
    // The scene is static, so objects left behind would turn up in the next test's lookups, counts
    // and passes.
    void TearDown() override { Scene::Clear(); }
};
}  // namespace

TEST_F(SceneObjects, CallbacksRunInLifecycleOrderAcrossBehaviours) {
    GameObject::Create("a")->AddComponent<Recorder>();
    GameObject::Create("b")->AddComponent<Recorder>();
    // Awake and OnEnable run inside AddComponent, before any frame, which is why b's pair comes
    // after a's.
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
    calls.clear();
    Frame();
    Frame();
    // In the first frame both Start calls come before any Update, so an Update can rely on the
    // other behaviour having started. The second frame has no Start.
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "a.Start", "b.Start", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate", "a.OnGUI",
                         "b.OnGUI",  //
                         "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate", "a.OnGUI", "b.OnGUI"}));
    calls.clear();
    Scene::SendApplicationFocus(false);
    Scene::SendApplicationPause(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Focus(0)", "b.Focus(0)", "a.Pause(1)", "b.Pause(1)"}));
}

TEST_F(SceneObjects, BehaviourAddedDuringUpdateStartsNextFrame) {
    struct Spawner : Behaviour {
        void Update() override {
            // The flag limits this to one spawn; without it each frame would add another "late"
            // object and the second list would not match.
            if (!spawned) GameObject::Create("late")->AddComponent<Recorder>();
            spawned = true;
        }
        bool spawned = false;
    };
    GameObject::Create("spawner")->AddComponent<Spawner>();
    Frame();
    // The new behaviour wakes at once but gets no LateUpdate or OnGUI in the frame that created
    // it: a behaviour that has not started is left out of the later passes too.
    EXPECT_EQ(calls, (std::vector<std::string>{"late.Awake", "late.OnEnable"}));
    calls.clear();
    Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"late.Start", "late.Update", "late.LateUpdate", "late.OnGUI"}));
}

TEST_F(SceneObjects, InactiveObjectsWaitForAwakeAndDisabledBehavioursGetNoPasses) {
    GameObject* parent = GameObject::Create("p");
    parent->SetActive(false);
    GameObject* child = GameObject::Create("c", parent->transform());
    auto* r = child->AddComponent<Recorder>();
    // The child's own flag is still on; it is inactive only through its parent. That is why
    // switching the parent on is enough to wake it.
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    Frame();
    EXPECT_TRUE(calls.empty());

    parent->SetActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
    calls.clear();
    // Disabling reports OnDisable at once, and the frame that follows adds nothing, not even
    // Start, since the behaviour is disabled when the update pass runs.
    r->SetEnabled(false);
    Frame();
    r->SetEnabled(true);
    parent->SetActive(false);
    parent->SetActive(false);  // no change, no second call
    EXPECT_EQ(calls, (std::vector<std::string>{"c.OnDisable", "c.OnEnable", "c.OnDisable"}));
    // Reparenting under an active object activates it.
    calls.clear();
    // The old parent is inactive, so becoming a root object makes the child active again. Only
    // OnEnable follows, because Awake runs once in a behaviour's life.
    child->transform()->SetParent(nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"c.OnEnable"}));
}

TEST_F(SceneObjects, DestroyIsDeferredToTheEndOfTheFrameAndTakesChildren) {
    GameObject* root = GameObject::Create("root");
    GameObject* kid = GameObject::Create("kid", root->transform());
    GameObject* grandkid = GameObject::Create("grandkid", kid->transform());
    for (GameObject* go : {root, kid, grandkid}) go->AddComponent<Recorder>();
    // The id is read now because the object must not be touched once EndFrame has destroyed it.
    int kidId = kid->GetInstanceID();
    // A full frame first gets the Start calls out of the way, so the lists below hold only what
    // the destroy causes.
    Frame();
    calls.clear();

    GameObject::Destroy(kid);
    // Still in memory this frame, but out of lookups and passes.
    EXPECT_EQ(kid->name(), "kid");
    EXPECT_EQ(root->transform()->childCount(), 1);
    EXPECT_EQ(GameObject::FindByInstanceID(kidId), nullptr);
    // Only kid was passed to Destroy, but its descendants leave the lookups with it straight away.
    EXPECT_EQ(GameObject::Find("grandkid"), nullptr);
    Scene::RunUpdate();
    EXPECT_EQ(calls, (std::vector<std::string>{"root.Update"}));
    calls.clear();
    Scene::EndFrame();
    // The parent goes before its child, and each object gets OnDisable directly followed by
    // OnDestroy.
    EXPECT_EQ(calls, (std::vector<std::string>{"kid.OnDisable", "kid.OnDestroy", "grandkid.OnDisable",
                                               "grandkid.OnDestroy"}));
    EXPECT_EQ(root->transform()->childCount(), 0);
    EXPECT_EQ(Scene::objectCount(), 1);
    EXPECT_EQ(Scene::behaviourCount(), 1);

    // A component alone; the Transform cannot go.
    calls.clear();
    auto* extra = root->AddComponent<Recorder>();
    // Drops the Awake and OnEnable of the component just added.
    calls.clear();
    GameObject::Destroy(extra);
    GameObject::Destroy(root->transform());
    // The doomed Recorder is already left out of GetComponents, before EndFrame removes it.
    EXPECT_EQ(root->GetComponents<Recorder>().size(), 1u);
    Scene::EndFrame();
    EXPECT_EQ(calls, (std::vector<std::string>{"root.OnDisable", "root.OnDestroy"}));
    EXPECT_NE(root->transform(), nullptr);
    // The two that remain are the Transform, whose destroy request had no effect, and the first
    // Recorder.
    EXPECT_EQ(root->components().size(), 2u);
}

TEST_F(SceneObjects, OnDestroyMayDestroyOthersAndNeverAwokenBehavioursGetNoOnDestroy) {
    // Destroys another object from inside its own OnDestroy, so that new requests arrive while
    // EndFrame is already working through the earlier ones.
    struct Chain : Behaviour {
        GameObject* next = nullptr;
        void OnDestroy() override {
            calls.push_back(name() + ".OnDestroy");
            GameObject::Destroy(next);
        }
    };
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    GameObject* sleeping = GameObject::Create("sleeping");
    // Made inactive before the Recorder is added, because on an active object AddComponent would
    // run Awake at once.
    sleeping->SetActive(false);
    sleeping->AddComponent<Recorder>();
    a->AddComponent<Chain>()->next = b;
    b->AddComponent<Chain>()->next = sleeping;
    GameObject::Destroy(a);
    Scene::EndFrame();
    // One EndFrame follows the whole chain from a to b to "sleeping". The last object is removed
    // without an entry, since its Recorder never had Awake.
    EXPECT_EQ(calls, (std::vector<std::string>{"a.OnDestroy", "b.OnDestroy"}));
    EXPECT_EQ(Scene::objectCount(), 0);
}

TEST_F(SceneObjects, ThrowingBehaviourIsLoggedAndTheFrameGoesOn) {
    struct Thrower : Behaviour {
        void Update() override { throw std::runtime_error("boom"); }
    };
    std::vector<std::string> errors;
    int id = Log::AddListener([&](LogLevel level, const std::string& m) {
        if (level == LogLevel::Error) errors.push_back(m);
    });
    // Created first so that its exception comes before the good behaviour's Update, which must
    // still run.
    GameObject::Create("bad")->AddComponent<Thrower>();
    GameObject::Create("good")->AddComponent<Recorder>();
    calls.clear();
    Scene::RunUpdate();
    Log::RemoveListener(id);
    EXPECT_EQ(calls, (std::vector<std::string>{"good.Start", "good.Update"}));
    ASSERT_EQ(errors.size(), 1u);
    // The log entry names the callback, the object and the exception text, so a failing behaviour
    // can be traced from the log alone.
    EXPECT_NE(errors[0].find("Update of \"bad\" failed: boom"), std::string::npos);
}

TEST_F(SceneObjects, FindByNameByPathByTagAndById) {
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B", a->transform());
    GameObject* c = GameObject::Create("C", b->transform());
    GameObject* loneC = GameObject::Create("C");
    c->SetTag("MainCamera");
    // A path may begin at any depth, but a leading slash ties it to a root object: "/C" skips the
    // nested C and finds the lone one, and "/B/C" finds nothing. Every step must be a direct
    // child, so "A/C" fails because B lies between.
    struct Case { const char* query; GameObject* expected; } cases[] = {
        {"A", a}, {"C", c}, {"B/C", c}, {"A/B/C", c}, {"/A/B/C", c}, {"/B/C", nullptr},
        {"/C", loneC}, {"A/C", nullptr}, {"Z", nullptr}, {"", nullptr},
    };
    for (const auto& k : cases) EXPECT_EQ(GameObject::Find(k.query), k.expected) << k.query;
    EXPECT_EQ(GameObject::FindWithTag("MainCamera"), c);
    EXPECT_EQ(a->transform()->Find("B/C"), c->transform());
    EXPECT_EQ(a->transform()->Find("C"), nullptr);  // direct children only
    EXPECT_EQ(GameObject::FindByInstanceID(b->GetInstanceID()), b);

    b->SetActive(false);
    EXPECT_EQ(GameObject::Find("A/B/C"), nullptr);
    // With B inactive the nested C drops out of the search, and the same query now falls through
    // to the lone C.
    EXPECT_EQ(GameObject::Find("C"), loneC);
    EXPECT_EQ(GameObject::FindWithTag("MainCamera"), nullptr);
    EXPECT_EQ(a->transform()->Find("B/C"), c->transform());  // transform lookups see inactive children

    // Ids stay unique after a destroy.
    int oldId = loneC->GetInstanceID();
    GameObject::Destroy(loneC);
    Scene::EndFrame();
    EXPECT_NE(GameObject::Create("D")->GetInstanceID(), oldId);
}

TEST_F(SceneObjects, ComponentsAreFoundByTypeUpAndDownTheHierarchy) {
    struct Marker : Component {
        // The constructor already asks for its owner, so AddComponent has to make the game object
        // known before the component is constructed, not after.
        explicit Marker(int v) : value(v), ownerAtConstruction(gameObject()) {}
        int value;
        GameObject* ownerAtConstruction;
    };
    GameObject* root = GameObject::Create("root");
    GameObject* leaf = GameObject::Create("leaf", root->transform());
    auto* m = leaf->AddComponent<Marker>(7);
    EXPECT_EQ(m->ownerAtConstruction, leaf);
    EXPECT_EQ(root->GetComponentInChildren<Marker>(), m);
    // The search upwards starts at the component's own object, so it returns the leaf's Transform
    // and not the root's.
    EXPECT_EQ(m->GetComponentInParent<Transform>(), leaf->transform());
    EXPECT_EQ(leaf->GetComponent<Transform>(), leaf->transform());
    EXPECT_EQ(root->GetComponent<Marker>(), nullptr);
    EXPECT_EQ(Scene::FindObjectsOfType<Marker>().size(), 1u);
    // From here on, lookups find the marker only when the extra argument asks for inactive
    // objects.
    leaf->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<Marker>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Marker>(true), m);
    EXPECT_TRUE(Scene::FindObjectsOfType<Marker>().empty());
    EXPECT_EQ(Scene::FindObjectsOfType<Marker>(true).size(), 1u);
}

TEST_F(SceneObjects, EveryComponentUnderAnObjectInactiveOnesOnRequest) {
    struct Marker : Component {};
    GameObject* root = GameObject::Create("root");
    GameObject* off = GameObject::Create("off", root->transform());
    GameObject* underOff = GameObject::Create("under off", off->transform());
    GameObject* on = GameObject::Create("on", root->transform());
    GameObject* going = GameObject::Create("going", root->transform());
    Marker* r = root->AddComponent<Marker>();
    Marker* r2 = root->AddComponent<Marker>();
    Marker* u = underOff->AddComponent<Marker>();
    Marker* o = on->AddComponent<Marker>();
    going->AddComponent<Marker>();
    // No EndFrame follows, so this object is still attached while the searches run and must be
    // skipped by them.
    GameObject::Destroy(going);
    off->SetActive(false);

    // The marker under "off" is missing although its own object was never switched off: one
    // inactive ancestor hides the whole branch.
    EXPECT_EQ(root->GetComponentsInChildren<Marker>(), (std::vector<Marker*>{r, r2, o}));
    // Inactive ones too, depth first in hierarchy order; never one being destroyed.
    EXPECT_EQ(root->GetComponentsInChildren<Marker>(true), (std::vector<Marker*>{r, r2, u, o}));
    EXPECT_EQ(o->GetComponentsInChildren<Marker>(), (std::vector<Marker*>{o}));
    EXPECT_TRUE(off->GetComponentsInChildren<Marker>().empty());
    EXPECT_EQ(off->GetComponentsInChildren<Marker>(true), (std::vector<Marker*>{u}));
    // Every object has a Transform, so this counts objects: root, off, under off and on, without
    // the one being destroyed.
    EXPECT_EQ(root->GetComponentsInChildren<Transform>(true).size(), 4u);
}

// A director guards each sub-step of its frame: one that throws must not
// take the others with it, and a fault repeating every frame logs once.
TEST_F(SceneObjects, GuardedStepsFailAloneAndLogOnce) {
    std::vector<std::string> errors;
    int id = Log::AddListener([&](LogLevel level, const std::string& m) {
        if (level == LogLevel::Error) errors.push_back(m);
    });
    std::vector<std::string> ran;
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_TRUE(Scene::Guarded("HUD", [&] { ran.push_back("hud"); }));
        EXPECT_FALSE(Scene::Guarded("Camera", [] { throw ArgumentError("fieldOfView", "not a number"); }));
        // An exception that is not a std::exception carries no message, so its log entry holds
        // only the step's name.
        EXPECT_FALSE(Scene::Guarded("Audio timing", [] { throw 7; }));
        Scene::Guarded("Rest", [&] { ran.push_back("rest"); });
    }
    Log::RemoveListener(id);
    // Two working steps over three frames make six entries, so the throwing steps between them
    // stopped neither one. The six failures over the same frames leave two log entries, one for
    // each failing step.
    EXPECT_EQ(ran.size(), 6u);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("Camera failed"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("not a number"), std::string::npos) << errors[0];
    EXPECT_EQ(errors[1], "Audio timing failed");
}
