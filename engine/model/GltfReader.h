#pragma once
#include <filesystem>
#include <memory>
#include <string>

namespace tinygltf {
class Model;
}

namespace vestrel {

class Model;

// Turns a parsed glTF document into a Model in engine space, checking every
// index, count and byte range against what the file really holds before
// reading or allocating. Throws ModelError (caught by Model's loaders).
class GltfReader {
public:
    explicit GltfReader(const tinygltf::Model& doc) : doc_(doc) {}
    std::shared_ptr<Model> Read(std::string name);

private:
    class Impl;
    const tinygltf::Model& doc_;
};

}  // namespace vestrel
