/*
 * Sets up what the street tests share: probe files with known values, scene lighting, a director
 * object, a surface material and the loaded courses. SetUp writes the probe files to a temporary
 * folder and points the resource roots at it, so the light a test reads can be worked out by hand.
 * The street itself is made on the first call to Street, which lets a test alter files, roots or
 * settings beforehand. TearDown clears the scene, the settings and the folder.
 */
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "rules/GwangalliCourse.h"
#include "world/CoastalStreet.h"
#include "world/DistrictBuilder.h"
#include "world/test/WorldTestKit.h"

namespace vestrel {

namespace fs = std::filesystem;

// Writes a probe file of `floats` floats, float k = 0.01 (k + 1) + base.
inline void WriteProbe(const fs::path& folder, const char* name, int floats, float base = 0) {
    fs::create_directories(folder / "Coast");
    std::ofstream out(folder / "Coast" / (std::string(name) + "Irradiance.bytes"), std::ios::binary);
    for (int k = 0; k < floats; ++k) {
        float f = 0.01f * (k + 1) + base;
        char bytes[4];
        // The bytes go out in the machine's own float layout. With 27 floats the file is 108 bytes
        // long.
        std::memcpy(bytes, &f, 4);
        out.write(bytes, 4);
    }
}

// False for a null transform too, and for an active object under an inactive parent.
inline bool Shown(Transform* t) { return t && t->gameObject()->activeInHierarchy(); }

// Reads the renderer's own property block, not its material, so two renderers sharing one material
// can give different values.
inline Vector4 BaseMapST(MeshRenderer* r) {
    MaterialPropertyBlock block;
    r->GetPropertyBlock(block);
    return block.GetVector("_BaseMap_ST");
}

inline void ExpectNear4(Vector4 a, Vector4 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
    EXPECT_NEAR(a.w, b.w, 1e-5f) << what;
}

// Counts t itself as well as everything below it.
inline int CountNamed(Transform* t, std::string_view name) {
    int n = t->gameObject()->name() == name ? 1 : 0;
    for (int i = 0; i < t->childCount(); ++i) n += CountNamed(t->GetChild(i), name);
    return n;
}

// A director-like root with the start-up scene settings: the sun, fog and
// the three ambient colours, and probe files of the right size.
class CoastalStreetTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Log::SetConsoleLevel(LogLevel::Error);
        // The process id keeps test processes running side by side out of each other's folder; the
        // removal clears what an earlier process with the same id may have left.
        probes = fs::temp_directory_path() / ("vestrel-world-probes-" + std::to_string(::getpid()));
        fs::remove_all(probes);
        WriteProbe(probes, "Promenade", 27);
        // The base of 1 sets the two probes apart: the first coefficient is 0.01 for the promenade
        // and 1.01 for the district.
        WriteProbe(probes, "District", 27, 1);
        Resources::SetRoots({probes, VESTREL_SOURCE_DIR "/world/test/data", VESTREL_SOURCE_DIR "/assets"});
        // The settings are global, so they are reset before this scene's values go in.
        RenderSettings::Reset();
        RenderSettings& scene = RenderSettings::Current();
        director = GameObject::Create("director");
        GameObject* sunObject = GameObject::Create("Daylight");
        sun = sunObject->AddComponent<Light>();
        sun->color = Color(1, 0.9f, 0.8f, 1);
        sun->intensity = 1.5f;
        scene.sun = sun;
        scene.fogColor = Color(0.73f, 0.67f, 0.65f, 1);
        scene.fogDensity = 0.0056f;
        scene.ambientSkyColor = Color(0.4f, 0.44f, 0.5f, 0.72f);
        scene.ambientEquatorColor = Color(0.37f, 0.36f, 0.38f, 0.72f);
        scene.ambientGroundColor = Color(0.32f, 0.27f, 0.26f, 0.72f);
        surface = std::make_shared<Material>(Shader::Find("lit"));
        surface->name = "Coast surface";
        for (GwangalliCourse& c : GwangalliCourse::LoadAll()) courses.push_back(std::move(c));
    }
    void TearDown() override {
        WorldTest::TearDown();
        RenderSettings::Reset();
        fs::remove_all(probes);
    }
    // The reference points into the courses vector, which must not grow or shrink while a test
    // holds it. An unknown id throws and so fails the test with the id in the message, instead of
    // handing back a wrong course.
    const GwangalliCourse& Course(std::string_view id) const {
        for (const GwangalliCourse& c : courses)
            if (c.Id() == id) return c;
        throw std::logic_error("no course " + std::string(id));
    }
    // Built once with the surface and city set at that moment; a later change to either member
    // does not reach a street already made.
    CoastalStreet& Street() {
        if (!street) street = std::make_unique<CoastalStreet>(director->transform(), surface, city);
        return *street;
    }

    fs::path probes;
    GameObject* director = nullptr;
    Light* sun = nullptr;
    std::shared_ptr<Material> surface;
    std::vector<GwangalliCourse> courses;
    std::unique_ptr<CoastalStreet> street;
    // The coast alone; the city's tests (city/test) build the game's street
    // with the city's blocks and districts in it by setting the builder.
    DistrictBuilder* city = nullptr;
};

}  // namespace vestrel
