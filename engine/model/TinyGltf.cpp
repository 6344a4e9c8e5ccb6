// The one translation unit that holds tinygltf's code (built without its
// image codecs: images are kept as their file bytes and decoded by the
// engine's codec when a material uses them).
#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>
