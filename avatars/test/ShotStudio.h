#pragma once
// A lit headless stage for the avatar pictures: a GLES 3 context and backend,
// trilight ambient and one key light, a camera per shot, and the helpers that
// keep a picture (VESTREL_TEST_KEEP=1) and measure what covers a spot.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/FileUtil.h"
#include "engine/core/GameObject.h"
#include "engine/core/QualitySettings.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/GlesBackend.h"
#include "engine/render/Graphics.h"
#include "engine/render/HeadlessGlContext.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"

namespace vestrel::test {

struct ShotStudio {
    Color background{0.1f, 0.08f, 0.13f, 1};
    std::unique_ptr<HeadlessGlContext> context;
    Camera* camera = nullptr;  // the last shot's, until the next shot

    // Empty when the stage stands; otherwise why it cannot (the test skips).
    std::string Open(int w, int h) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        context = std::make_unique<HeadlessGlContext>(w, h);
        if (!context->ok()) return "No GLES 3 context: " + context->error();
        auto backend = GlesBackend::Create();
        if (!backend) return "No GLES 3 backend";
        Graphics::SetBackend(std::move(backend));
        Screen::SetSize(w, h);
        QualitySettings::Reset();
        RenderSettings::Reset();
        auto& rs = RenderSettings::Current();
        rs.ambientMode = AmbientMode::Trilight;
        rs.ambientSkyColor = Color(0.6f, 0.6f, 0.7f, 1);
        rs.ambientEquatorColor = Color(0.45f, 0.4f, 0.45f, 1);
        rs.ambientGroundColor = Color(0.2f, 0.18f, 0.2f, 1);
        GameObject* key = GameObject::Create("Key light");
        key->transform()->SetRotation(Quaternion::Euler(30, 160, 0));
        Light* light = key->AddComponent<Light>();
        light->intensity = 1.2f;
        rs.sun = light;
        return {};
    }
    // After the scene is cleared (the camera goes with it).
    void Close() {
        camera = nullptr;
        RenderSettings::Reset();
        if (Graphics::backend()) Graphics::SetBackend(nullptr);
        context.reset();
    }

    // One frame from `from` (relative to `at`) looking at `at`; the picture is
    // kept as `keep` in `folder` under the temporary folder when asked.
    std::optional<Image> Shoot(Vector3 at, Vector3 from, float fov, const std::string& folder, const std::string& keep) {
        if (camera) GameObject::DestroyImmediate(camera->gameObject());
        GameObject* cam = GameObject::Create("Camera");
        cam->transform()->SetPosition(at + from);
        cam->transform()->SetRotation(Quaternion::LookRotation(-from));
        camera = cam->AddComponent<Camera>();
        camera->fieldOfView = fov;
        camera->nearClipPlane = 0.05f;
        camera->farClipPlane = 30;
        camera->backgroundColor = background;
        RenderSystem::RenderFrame();
        auto img = Graphics::backend()->ReadScreenPixels();
        if (img && std::getenv("VESTREL_TEST_KEEP")) {
            auto dir = std::filesystem::temp_directory_path() / folder;
            std::filesystem::create_directories(dir);
            auto png = ImageCodec::EncodePng(*img);
            FileUtil::WriteAtomically(dir / keep, std::span<const std::uint8_t>(png));
            std::printf("kept %s\n", (dir / keep).string().c_str());
        }
        return img;
    }

    // Share of pixels in a box around a world point that differ from the background.
    float Covered(const Image& img, Vector3 world, int half) const {
        Vector3 at = camera->WorldToScreenPoint(world);
        int hit = 0, n = 0;
        for (int y = static_cast<int>(at.y) - half; y <= static_cast<int>(at.y) + half; ++y)
            for (int x = static_cast<int>(at.x) - half; x <= static_cast<int>(at.x) + half; ++x) {
                if (x < 0 || y < 0 || x >= img.width || y >= img.height) continue;
                Color c = img.pixels[static_cast<std::size_t>(y) * img.width + x].ToColor();
                hit += std::fabs(c.r - background.r) + std::fabs(c.g - background.g) + std::fabs(c.b - background.b) > 0.08f;
                ++n;
            }
        return n ? static_cast<float>(hit) / n : 0;
    }
};

}  // namespace vestrel::test
