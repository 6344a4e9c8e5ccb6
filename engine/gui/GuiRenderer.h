#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/gui/DrawList.h"
#include "engine/gui/FontAtlas.h"

namespace vestrel {

// Draws a GUI draw list with GLES 3 over whatever is in the bound
// framebuffer: one small program of its own, one vertex buffer per frame, and
// one draw call per batch of the list. Needs a current GLES 3 context from
// Init to destruction (or Release while the context still lives).
class GuiRenderer {
public:
    GuiRenderer() = default;
    ~GuiRenderer();
    GuiRenderer(const GuiRenderer&) = delete;
    GuiRenderer& operator=(const GuiRenderer&) = delete;

    // Compiles the program; false (with the log written) when GL refuses it.
    bool Init();
    bool ready() const { return program_ != 0; }
    // viewport in pixels; the list's coordinates are pixels with y down.
    void Render(const DrawList& list, FontAtlas& atlas, int viewportWidth, int viewportHeight);
    void Release();

    int lastDrawCalls() const { return lastDrawCalls_; }

private:
    struct CachedTexture {
        unsigned name = 0;
        std::int64_t version = -1;
        bool used = false;  // drawn this frame; the others' uploads are deleted after it
    };
    unsigned TextureFor(const TextureRef& ref);
    unsigned AtlasTexture(FontAtlas& atlas, int page);
    void DropUnusedTextures();
    void BuildVertices(const DrawList& list, std::vector<int>& quadStart);
    void EnsureIndices(int quads);

    unsigned program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0, white_ = 0;
    int viewportLocation_ = -1;
    int indexedQuads_ = 0;
    std::vector<float> vertices_;
    std::unordered_map<const void*, CachedTexture> textures_;
    std::vector<unsigned> atlasPages_;
    std::vector<int> atlasVersions_;
    int atlasGeneration_ = -1;
    int lastDrawCalls_ = 0;
};

}  // namespace vestrel
