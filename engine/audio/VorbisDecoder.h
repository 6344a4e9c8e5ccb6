#pragma once
#include <vorbis/vorbisfile.h>

#include <filesystem>

#include "engine/audio/AudioDecoder.h"

namespace vestrel {

// OGG Vorbis through libvorbisfile, reading from the encoded bytes in memory
// so that streamed music needs no open file and works from packed assets.
class VorbisDecoder : public AudioDecoder {
public:
    static bool Matches(const std::vector<std::uint8_t>& bytes);
    static std::unique_ptr<VorbisDecoder> Open(AudioBytes bytes, std::string& error);
    // The format of an OGG Vorbis file read from its headers and its last page
    // only (a few kilobytes of a track of megabytes); false with `error` set
    // when it is no stream we can play.
    static bool ProbeFile(const std::filesystem::path& path, Format& format, std::string& error);
    ~VorbisDecoder() override;

    bool Seek(std::int64_t frame) override;
    std::int64_t ReadStereo(std::int16_t* out, std::int64_t frames) override;

private:
    explicit VorbisDecoder(AudioBytes bytes) : data(std::move(bytes)) {}
    static std::size_t Read(void* ptr, std::size_t size, std::size_t count, void* self);
    static int SeekBytes(void* self, ogg_int64_t offset, int whence);
    static long Tell(void* self);
    static bool ReadFormat(OggVorbis_File& file, Format& format, std::string& error);

    AudioBytes data;
    std::size_t readPos = 0;
    OggVorbis_File file{};
    bool opened = false;
    std::vector<std::int16_t> scratch;
};

}  // namespace vestrel
