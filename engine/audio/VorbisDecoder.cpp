/*
 * Decodes OGG Vorbis into interleaved 16-bit stereo from bytes held in memory, and can also probe
 * a file on disk for its format. The library pulls its input through callbacks: one set works on
 * the byte vector and a shared read position, the other wraps stdio. Both paths use the same
 * format reading, which fixes the channels, rate and frame count. Seek and ReadStereo rely on the
 * stream handle that Open sets up, and both keep within that frame count, so a chained stream ends
 * with its first link.
 */
#include "engine/audio/VorbisDecoder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace vestrel {

bool VorbisDecoder::Matches(const std::vector<std::uint8_t>& b) {
    return b.size() >= 4 && std::memcmp(b.data(), "OggS", 4) == 0;
}

// Follows the fread contract, handing over whole items and 0 at the end of the data. With size 4
// and 10 bytes left it copies 2 items and moves readPos by 8. A size of 0 is caught before it can
// become a divisor.
std::size_t VorbisDecoder::Read(void* ptr, std::size_t size, std::size_t count, void* self) {
    auto* dec = static_cast<VorbisDecoder*>(self);
    std::size_t left = dec->data->size() - dec->readPos;
    std::size_t n = size == 0 ? 0 : std::min(count, left / size);
    std::memcpy(ptr, dec->data->data() + dec->readPos, n * size);
    dec->readPos += n * size;
    return n;
}

// Going to exactly the end is allowed, because the library seeks there to learn the length. A
// target outside the data returns -1 and leaves readPos as it was.
int VorbisDecoder::SeekBytes(void* self, ogg_int64_t offset, int whence) {
    auto* dec = static_cast<VorbisDecoder*>(self);
    ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? ogg_int64_t(dec->readPos) : ogg_int64_t(dec->data->size());
    ogg_int64_t to = base + offset;
    if (to < 0 || to > ogg_int64_t(dec->data->size())) return -1;
    dec->readPos = std::size_t(to);
    return 0;
}

long VorbisDecoder::Tell(void* self) { return long(static_cast<VorbisDecoder*>(self)->readPos); }

std::unique_ptr<VorbisDecoder> VorbisDecoder::Open(AudioBytes bytes, std::string& error) {
    if (!Matches(*bytes)) {
        error = "not an OGG file";
        return nullptr;
    }
    std::unique_ptr<VorbisDecoder> dec(new VorbisDecoder(std::move(bytes)));
    // The close callback is null because the bytes belong to the decoder and there is no file to
    // close. The callbacks receive the decoder's own address, which stays put when the unique_ptr
    // is moved.
    ov_callbacks callbacks{&VorbisDecoder::Read, &VorbisDecoder::SeekBytes, nullptr, &VorbisDecoder::Tell};
    if (ov_open_callbacks(dec.get(), &dec->file, nullptr, 0, callbacks) != 0) {
        error = "not a readable OGG Vorbis stream";
        return nullptr;
    }
    // Set before the format is read, so that the destructor clears the handle even when ReadFormat
    // refuses the stream. A failed open leaves it false, as the library has then cleaned up
    // already.
    dec->opened = true;
    if (!ReadFormat(dec->file, dec->fmt, error)) return nullptr;
    return dec;
}

bool VorbisDecoder::ReadFormat(OggVorbis_File& file, Format& format, std::string& error) {
    vorbis_info* info = ov_info(&file, -1);
    ogg_int64_t total = ov_pcm_total(&file, -1);
    if (!info || info->channels < 1 || info->channels > 2) {
        error = "unsupported channel count " + std::to_string(info ? info->channels : 0);
        return false;
    }
    if (total <= 0) {
        error = "no samples";
        return false;
    }
    if (ov_streams(&file) > 1) {
        // Chained streams may change rate or channels midway; we read the first only.
        total = ov_pcm_total(&file, 0);
    }
    format.channels = info->channels;
    // Held in int only once it is known to fit; the common check follows.
    format.frequency = info->rate > 0 && info->rate <= MaxFrequency ? static_cast<int>(info->rate) : 0;
    format.frames = total;
    return true;
}

namespace {
std::size_t FileRead(void* ptr, std::size_t size, std::size_t count, void* f) {
    return std::fread(ptr, size, count, static_cast<std::FILE*>(f));
}
int FileSeek(void* f, ogg_int64_t offset, int whence) { return std::fseek(static_cast<std::FILE*>(f), long(offset), whence); }
long FileTell(void* f) { return std::ftell(static_cast<std::FILE*>(f)); }
}  // namespace

bool VorbisDecoder::ProbeFile(const std::filesystem::path& path, Format& format, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = "unreadable";
        return false;
    }
    char magic[4] = {};
    if (std::fread(magic, 1, 4, f) != 4 || std::memcmp(magic, "OggS", 4) != 0 || std::fseek(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        error = "not an OGG file";
        return false;
    }
    OggVorbis_File file{};
    // Closing the stream closes the file with it.
    ov_callbacks callbacks{&FileRead, &FileSeek, [](void* p) { return std::fclose(static_cast<std::FILE*>(p)); },
                           &FileTell};
    // When opening fails the library does not call the close callback, so the file is closed by
    // hand here. After a successful open ov_clear closes it, and a second fclose would be an
    // error.
    if (ov_open_callbacks(f, &file, nullptr, 0, callbacks) != 0) {
        std::fclose(f);
        error = "not a readable OGG Vorbis stream";
        return false;
    }
    bool ok = ReadFormat(file, format, error);
    ov_clear(&file);
    return ok && FormatIsSane(format, error);
}

VorbisDecoder::~VorbisDecoder() {
    if (opened) ov_clear(&file);
}

// A frame equal to the frame count is accepted; the next read then returns 0.
bool VorbisDecoder::Seek(std::int64_t frame) {
    if (frame < 0 || frame > fmt.frames) return false;
    return ov_pcm_seek(&file, frame) == 0;
}

// Returns the frames written, which may be fewer than asked for, and 0 at the end. An error after
// some frames hands those over first; -1 means that nothing was written.
std::int64_t VorbisDecoder::ReadStereo(std::int16_t* out, std::int64_t frames) {
    std::int64_t done = 0;
    int section = 0;
    int holes = 0;
    while (done < frames) {
        std::int64_t pos = ov_pcm_tell(&file);
        if (pos >= fmt.frames) break;
        std::int64_t want = std::min(frames - done, fmt.frames - pos);
        std::size_t bytes = std::size_t(want) * sizeof(std::int16_t) * fmt.channels;
        scratch.resize(want * fmt.channels);
        long got = ov_read(&file, reinterpret_cast<char*>(scratch.data()), int(std::min<std::size_t>(bytes, 1 << 20)), 0, 2,
                           1, &section);
        // Up to seven gaps are skipped in one call. The eighth falls through to the next line and
        // ends the call as an error, which bounds the retries on badly damaged data.
        if (got == OV_HOLE && ++holes < 8) continue;  // a gap in the data: carry on after it
        if (got < 0) return done > 0 ? done : -1;
        if (got == 0) break;
        // The library counts bytes, and may give less than was asked for, hence the outer loop.
        // 4096 bytes are 1024 stereo frames or 2048 mono ones.
        std::int64_t n = got / (2 * fmt.channels);
        for (std::int64_t i = 0; i < n; ++i) {
            std::int16_t left = scratch[i * fmt.channels];
            out[2 * (done + i)] = left;
            out[2 * (done + i) + 1] = fmt.channels == 2 ? scratch[i * 2 + 1] : left;
        }
        done += n;
    }
    return done;
}

}  // namespace vestrel
