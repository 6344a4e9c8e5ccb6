#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioDecoder.h"

namespace vestrel {

// A sound loaded by asset path ("Audio/SfxUiTap"). Loading reads what the
// clip is (format, length) and checks it; the samples wait until the clip is
// first played, since most clips of a session never are (and in batch mode
// none is). Short clips are then decoded whole onto the device; long ones
// (music, ambience) are decoded a little at a time while they play. A long
// file is not even read whole until then: its headers and last page tell its
// length.
class AudioClip {
public:
    enum class LoadType { DecompressOnLoad, Streaming };
    enum class LoadState { Unloaded, Loading, Loaded, Failed };

    // Clips longer than this are streamed.
    static constexpr double StreamAboveSeconds = 10.0;
    // OGG files larger than this are probed at load and read when first played.
    static constexpr std::uintmax_t ProbeAboveBytes = 256 * 1024;

    // The clip at an asset path without extension (.ogg or .wav, told apart by
    // content); nothing, with a logged warning, when it is missing or unreadable.
    static std::shared_ptr<AudioClip> Load(std::string_view path);
    // The same from encoded bytes already in memory.
    static std::shared_ptr<AudioClip> FromBytes(std::string name, std::vector<std::uint8_t> bytes);

    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& name() const { return clipName; }
    float length() const { return static_cast<float>(double(frames) / freq); }
    // Length in sample frames (one frame holds every channel's sample).
    std::int64_t samples() const { return frames; }
    int frequency() const { return freq; }
    int channels() const { return channelCount; }
    LoadType loadType() const { return type; }
    LoadState loadState() const { return LoadState::Loaded; }
    // Sample data is ready from the moment a clip exists; kept so callers can
    // ask for it without knowing how the clip is held.
    bool LoadAudioData() { return true; }

    // Engine side: the whole clip as interleaved 16-bit stereo, a fresh decoder
    // over the encoded bytes (read from the file the first time), and the
    // clip's buffer on the open device (0 without one), decoded when first
    // asked for. Only the encoded bytes stay, to fill a device opened later.
    std::vector<std::int16_t> DecodeStereo() const;
    std::unique_ptr<AudioDecoder> OpenDecoder() const;
    unsigned int DeviceBuffer();
    void ReleaseDeviceData();

private:
    AudioClip() = default;
    const AudioBytes& Encoded() const;

    std::string clipName;
    std::int64_t frames = 0;
    int freq = 0;
    int channelCount = 0;
    LoadType type = LoadType::DecompressOnLoad;
    mutable std::string file;  // where the encoded bytes are, for a clip probed but not read yet
    mutable AudioBytes encoded;
    unsigned int buffer = 0;
};

}  // namespace vestrel
