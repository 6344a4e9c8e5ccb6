#pragma once
#include <memory>

#include "engine/render/RenderBackend.h"

namespace vestrel {

// The process's one renderer backend. Resources upload through it when it
// exists and wait for their first draw when it does not.
class Graphics {
public:
    static RenderBackend* backend();
    // Replaces the backend (null: none). Resources keep their data; GPU copies
    // made by the old backend are remade on their next use.
    static void SetBackend(std::unique_ptr<RenderBackend> backend);
};

}  // namespace vestrel
