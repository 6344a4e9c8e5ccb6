#pragma once
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/FileUtil.h"
#include "engine/render/HeadlessGlContext.h"
#include "engine/render/ImageCodec.h"

namespace vestrel::test {

// The renderer's headless GLES 3 context (SDL's offscreen driver on Mesa)
// rendering into an RGBA8 framebuffer of its own, read back top row first.
class GlTestContext {
public:
    GlTestContext(int width, int height) : context_(OffscreenContext(width, height)), width_(width), height_(height) {
        if (!context_.ok()) {
            error_ = context_.error();
            return;
        }
        glGenFramebuffers(1, &fbo_);
        glGenRenderbuffers(1, &colour_);
        glBindRenderbuffer(GL_RENDERBUFFER, colour_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            error_ = "framebuffer incomplete";
            return;
        }
        ok_ = true;
    }
    ~GlTestContext() {
        if (!context_.ok()) return;
        glDeleteFramebuffers(1, &fbo_);
        glDeleteRenderbuffers(1, &colour_);
    }
    GlTestContext(const GlTestContext&) = delete;
    GlTestContext& operator=(const GlTestContext&) = delete;

    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }

    // window: the window's own framebuffer rather than the test's.
    void Clear(float r, float g, float b, bool window = false) {
        glBindFramebuffer(GL_FRAMEBUFFER, window ? 0 : fbo_);
        glViewport(0, 0, width_, height_);
        glClearColor(r, g, b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // RGBA rows, top row first.
    std::vector<std::uint8_t> Read(bool window = false) const {
        std::vector<std::uint8_t> bottomUp(std::size_t(width_) * height_ * 4), topDown(bottomUp.size());
        glBindFramebuffer(GL_FRAMEBUFFER, window ? 0 : fbo_);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        std::size_t row = std::size_t(width_) * 4;
        for (int y = 0; y < height_; ++y)
            std::copy_n(&bottomUp[(height_ - 1 - y) * row], row, &topDown[y * row]);
        return topDown;
    }

    // Top-down RGBA rows, as Read gives them, encoded as PNG; false when that
    // fails. With VESTREL_TEST_KEEP=1 the picture is kept for a look, in the
    // temp folder, as the render tests keep theirs.
    static bool KeepPng(const char* name, const std::vector<std::uint8_t>& rgba, int width, int height) {
        Image image{width, height, std::vector<Color32>(std::size_t(width) * height)};
        for (int y = 0; y < height; ++y)
            std::copy_n(&rgba[std::size_t(y) * width * 4], std::size_t(width) * 4,
                        reinterpret_cast<std::uint8_t*>(&image.pixels[std::size_t(height - 1 - y) * width]));
        std::vector<std::uint8_t> png = ImageCodec::EncodePng(image);
        if (png.empty()) return false;
        if (!std::getenv("VESTREL_TEST_KEEP")) return true;
        auto dir = std::filesystem::temp_directory_path() / "vestrel-gui-tests";
        std::filesystem::create_directories(dir);
        std::printf("kept %s\n", (dir / name).string().c_str());
        return FileUtil::WriteAtomically(dir / name,
                                         std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    }

private:
    // GUI tests draw headless even where a display is set, unless told otherwise.
    static HeadlessGlContext OffscreenContext(int width, int height) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        return HeadlessGlContext(width, height);
    }

    HeadlessGlContext context_;
    int width_, height_;
    GLuint fbo_ = 0, colour_ = 0;
    bool ok_ = false;
    std::string error_;
};

}  // namespace vestrel::test
