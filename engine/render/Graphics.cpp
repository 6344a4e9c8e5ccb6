/*
 * Holds the renderer backend in one function-local static that both calls share, created empty on
 * first use.
 */
#include "engine/render/Graphics.h"

namespace vestrel {
namespace {
std::unique_ptr<RenderBackend>& Slot() {
    static std::unique_ptr<RenderBackend> backend;
    return backend;
}
}  // namespace

RenderBackend* Graphics::backend() { return Slot().get(); }

void Graphics::SetBackend(std::unique_ptr<RenderBackend> backend) { Slot() = std::move(backend); }

}  // namespace vestrel
