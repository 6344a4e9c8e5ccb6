// WAV and OGG Vorbis bytes as an audio asset may be found: a clip loads or is
// refused with a warning, and a loaded clip decodes within its claimed length.
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDecoder.h"
#include "fuzz/FuzzSupport.h"

using namespace vestrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Quiet();
    auto clip = AudioClip::FromBytes("fuzz", std::vector<std::uint8_t>(data, data + size));
    if (!clip) return 0;
    auto decoder = clip->OpenDecoder();
    if (!decoder) return 0;
    std::vector<std::int16_t> chunk(2 * 4096);
    std::int64_t total = 0;
    for (int i = 0; i < 64; ++i) {
        std::int64_t got = decoder->ReadStereo(chunk.data(), 4096);
        if (got <= 0) break;
        total += got;
    }
    fuzz::Check(total <= decoder->format().frames, "decoded past the claimed length");
    decoder->Seek(decoder->format().frames / 2);
    return 0;
}
