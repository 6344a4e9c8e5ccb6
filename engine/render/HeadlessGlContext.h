#pragma once
#include <memory>
#include <string>

namespace vestrel {

// A hidden SDL window with a GLES 3 context, for tests, benchmarks and
// screenshots without a display (SDL_VIDEODRIVER=offscreen gives one on
// Mesa's software renderer). Creation fails softly: check ok() and error().
class HeadlessGlContext {
public:
    HeadlessGlContext(int width, int height);
    ~HeadlessGlContext();
    HeadlessGlContext(const HeadlessGlContext&) = delete;
    HeadlessGlContext& operator=(const HeadlessGlContext&) = delete;

    bool ok() const { return context_ != nullptr; }
    const std::string& error() const { return error_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    void* window_ = nullptr;
    void* context_ = nullptr;
    bool sdlStarted_ = false;
    int width_, height_;
    std::string error_;
};

}  // namespace vestrel
