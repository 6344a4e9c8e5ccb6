#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Vector3.h"

namespace vestrel {

class GameObject;
class Shader;
class Transform;

// What went wrong with a casting head; the message says where.
class CastHeadError : public std::runtime_error {
public:
    enum class Kind { FileNotFound, InvalidData, InvalidOperation, Index, Codec };
    CastHeadError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// Reads a downloaded runner's casting head: a gzip stream of one JSON object
// whose meshes are base64 arrays and whose three surface images are embedded
// PNG or JPEG pictures, with further textures beside the file. The archive
// comes from outside the game, so every count is bounded and checked before
// anything is allocated or built, and a failed load leaves nothing behind.
class CastHeadRuntime {
public:
    // Bounds on one archive. The largest head the generator makes (meshes,
    // shapes and three embedded pictures) packs to 45 KB and inflates to
    // 143 KB of text; the caps leave room of some fifty times that for heads
    // with finer meshes and larger pictures, while an archive refused for its
    // size costs no more than a few megabytes of memory. No array can be
    // larger than the text that holds it.
    static constexpr std::size_t MaxFileBytes = 4u << 20;
    static constexpr std::size_t MaxTextBytes = 8u << 20;
    static constexpr std::size_t MaxArrayBytes = MaxTextBytes;
    // A texture beside the archive, as large as a download may bring.
    static constexpr std::size_t MaxTextureFileBytes = 16u << 20;
    static constexpr std::size_t MaxVertices = 1u << 20;
    static constexpr std::size_t MaxParts = 256;
    static constexpr std::size_t MaxShapes = 256;
    static constexpr int MaxImageSide = 4096;
    static constexpr int MaxJsonDepth = 16;

    // The head under `parent` (local placement) named "OtaHead " + code.
    // Throws CastHeadError (or the gzip / JSON reader's own error as
    // CastHeadError::Kind::Codec); on any error nothing of the head remains.
    static GameObject* LoadFromFile(const std::filesystem::path& castheadPath, Transform* parent);

    // The audition material's shader, else "Vestrel/Casting studio", else null.
    static Shader* ResolveShader();

    // Base64 text as consecutive `size`-byte elements; throws on bad base64,
    // on a byte count that is not a multiple of `size`, or past MaxArrayBytes.
    static std::vector<std::uint8_t> DecodeBytes(std::string_view text, std::size_t size);
    template <class T>
    static std::vector<T> Decode(std::string_view text, std::size_t size = sizeof(T)) {
        static_assert(std::is_trivially_copyable_v<T>);
        if (size != sizeof(T)) throw CastHeadError(CastHeadError::Kind::InvalidData, "Incomplete casting buffer");
        std::vector<std::uint8_t> bytes = DecodeBytes(text, size);
        std::vector<T> out(bytes.size() / size);
        if (!out.empty()) std::memcpy(out.data(), bytes.data(), bytes.size());
        return out;
    }
    // Floats as 3-vectors mirrored into the scene's frame (-x, y, z); extra
    // floats are dropped and non-finite values refused.
    static std::vector<Vector3> Vectors(std::string_view text);

    // Width and height from a PNG or JPEG header, without decoding; false
    // when the bytes are neither or the header is cut short.
    static bool ImageSize(const std::vector<std::uint8_t>& bytes, int& width, int& height);
};

// Mounts a runner's casting head on a performer's head, named "StarterHead".
// A head that cannot be read is logged as a warning and the starter head
// model `starter` is mounted instead, so one bad download never stops the
// game from starting. Null only when even the starter head model is missing.
GameObject* MountCastingHead(const std::filesystem::path& castheadPath, Transform* head,
                             const std::string& starter = "Performers/StarterJ/J");

}  // namespace vestrel
