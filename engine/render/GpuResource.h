#pragma once
#include <cstdint>
#include <memory>

namespace vestrel {

// What a backend keeps for one mesh or texture. The owning resource holds it,
// so the GPU copy goes when the resource goes; a backend whose context has
// already gone lets its handles die without touching the API.
class GpuResource {
public:
    virtual ~GpuResource() = default;
    // The resource version the GPU copy was made from, and the backend that
    // made it, by its serial: a backend created at the address of a destroyed
    // one must not take that one's copies for its own.
    int version = -1;
    std::uint64_t owner = 0;
};

// Shared by every resource: the GPU copy and the CPU data version that decides
// whether the copy is stale.
struct GpuSlot {
    std::unique_ptr<GpuResource> handle;
    int version = 0;
    void Touch() { ++version; }
    bool StaleFor(std::uint64_t backendSerial) const {
        return !handle || handle->owner != backendSerial || handle->version != version;
    }
};

}  // namespace vestrel
