#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace vestrel {

class Transform;
class VrmInstance;

// VRM avatars (1.0, and 0.x turned to face +z like 1.0) on the glTF loader:
// the model, its humanoid map as an Animator, its expressions and spring
// bones. The bytes must carry everything: a buffer or image naming a file or
// a web address refuses the avatar, and images go through the capped decoder.
//
//   std::string error;
//   VrmInstance* vrm = VrmAvatarLoader::Load(bytes, "Idol", nullptr, &error);
//
// The avatar is built under an inactive holder and moved under `parent` only
// when complete, so a refusal leaves nothing in the scene.
class VrmAvatarLoader {
public:
    // `cancel`, when given and set, stops the load before anything is built.
    static VrmInstance* Load(std::span<const std::uint8_t> bytes, const std::string& name, Transform* parent,
                             std::string* error, const std::shared_ptr<const bool>& cancel = nullptr);
};

}  // namespace vestrel
