#include <cstdio>
#include <string>
#include <vector>

#include "director/FixedCourseDemo.h"
#include "engine/app/App.h"
#include "engine/app/CommandLine.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/gui/GUIPass.h"
#include "engine/gui/GuiTexture.h"
#include "engine/render/GlesBackend.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"

using namespace vestrel;

int main(int argc, char** argv) {
    std::string error;
    auto cl = CommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!cl) {
        std::fprintf(stderr, "vestrel: %s\n%s", error.c_str(), CommandLine::Usage().c_str());
        return 2;
    }
    if (cl->help) {
        std::fputs(CommandLine::Usage().c_str(), stdout);
        return 0;
    }
    App app;
    if (!app.Start(*cl, error)) {
        std::fprintf(stderr, "vestrel: %s\n", error.c_str());
        return 1;
    }
    RenderSystem::Start(cl->batch);
    // The GUI draws the renderer's textures from their GPU copies, which
    // generated textures keep once they drop their pixels.
    GuiTexture::SetNameResolver([](Texture& texture) -> unsigned {
        auto* gles = dynamic_cast<GlesBackend*>(Graphics::backend());
        return gles ? gles->TextureName(texture) : 0u;
    });
    GUIPass::Install();
    AudioSystem::Initialize();
    GameObject::Create("Fixed course demo")->AddComponent<FixedCourseDemo>();
    int code = app.Run();
    AudioSystem::Shutdown();
    return code;
}
