#pragma once
#include <SDL.h>
#include <epoxy/gl.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace vestrel::test {

// A headless GLES 3 context (SDL's offscreen driver on Mesa) rendering into
// an RGBA8 framebuffer of its own, read back top row first.
class GlTestContext {
public:
    GlTestContext(int width, int height) : width_(width), height_(height) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (SDL_Init(SDL_INIT_VIDEO) != 0) { fail("SDL_Init"); return; }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        window_ = SDL_CreateWindow("gui test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window_) { fail("SDL_CreateWindow"); return; }
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) { fail("SDL_GL_CreateContext"); return; }
        SDL_GL_MakeCurrent(window_, context_);
        glGenFramebuffers(1, &fbo_);
        glGenRenderbuffers(1, &colour_);
        glBindRenderbuffer(GL_RENDERBUFFER, colour_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) { fail("framebuffer"); return; }
        ok_ = true;
    }
    ~GlTestContext() {
        if (context_) {
            glDeleteFramebuffers(1, &fbo_);
            glDeleteRenderbuffers(1, &colour_);
            SDL_GL_DeleteContext(context_);
        }
        if (window_) SDL_DestroyWindow(window_);
        SDL_Quit();
    }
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

    static bool WritePng(const std::string& path, const std::vector<std::uint8_t>& rgba, int width, int height) {
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return false;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        if (setjmp(png_jmpbuf(png))) {
            png_destroy_write_struct(&png, &info);
            std::fclose(f);
            return false;
        }
        png_init_io(png, f);
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y) png_write_row(png, const_cast<png_bytep>(&rgba[std::size_t(y) * width * 4]));
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return true;
    }

private:
    void fail(const char* what) {
        error_ = std::string(what) + ": " + SDL_GetError();
    }
    int width_, height_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    GLuint fbo_ = 0, colour_ = 0;
    bool ok_ = false;
    std::string error_;
};

}  // namespace vestrel::test
