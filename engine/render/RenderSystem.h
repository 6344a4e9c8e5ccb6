#pragma once

namespace vestrel {

class RenderBackend;

// The render step of the frame loop: every live camera, in order of depth,
// draws every visible renderer through the current backend.
class RenderSystem {
public:
    // Adds the render step to FrameHooks once; later calls do nothing.
    static void Install();
    static void Uninstall();
    // The usual start: the GLES 3 backend on the current context unless in
    // batch mode or when it cannot start (then the null backend, logged),
    // and the render step installed. Returns the backend's name.
    static const char* Start(bool batchMode);
    // One frame: all cameras. Does nothing without a backend.
    static void RenderFrame();

private:
    static void RenderCameras(RenderBackend& backend);
};

}  // namespace vestrel
