/*
 * Gives each new texture the next id, counting from 1.
 */
#include "engine/render/Texture.h"

namespace vestrel {
namespace {
int NextTextureId() {
    static int next = 1;
    return next++;
}
}  // namespace

Texture::Texture() : id_(NextTextureId()) {}

}  // namespace vestrel
