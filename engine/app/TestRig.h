#pragma once
// A test starts the engine the way the program does, in one line:
//
//   TestRig rig;                       // batch, null renderer, prefs in memory, silence
//   GameObject::Create("director")->AddComponent<Director>();
//   rig.Play("1 press 100 200\n3 release 100 200");  // the --input format
//   rig.Step(5);                       // five frames of the real frame loop
//
// Every engine static is reset when the rig starts and again when it ends,
// so tests do not see each other. One rig at a time.
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/app/App.h"

namespace vestrel {

struct TestRigOptions {
    int width = 1280, height = 720;
    double frameTime = 1.0 / 60;  // seconds every frame advances
    // Default: $VESTREL_ASSETS (set for every test by CTest), else none.
    std::filesystem::path assets;
};

class TestRig {
public:
    explicit TestRig(const TestRigOptions& options = {});
    ~TestRig();
    TestRig(const TestRig&) = delete;
    TestRig& operator=(const TestRig&) = delete;

    // Runs `frames` frames of the real frame loop.
    void Step(int frames = 1);
    // Feeds a script in the --input format from the next frame on (its frame 1
    // is the next frame). Throws std::invalid_argument naming the bad line.
    void Play(std::string_view script);

    App& app() { return app_; }

private:
    App app_;
    std::filesystem::path data_;
};

}  // namespace vestrel
