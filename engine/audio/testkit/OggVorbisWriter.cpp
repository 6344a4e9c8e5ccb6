/*
 * Turns a clip of interleaved float samples into a complete Ogg Vorbis stream in memory, and can
 * save it to disk. Encode checks the clip, then drives one Encoder through Begin, Feed and Finish
 * in that order: Begin emits the header pages, Feed pushes samples through analysis and packs the
 * finished packets into pages, and Finish flushes what the last page still holds. The pages
 * collect in one byte vector, which is moved out to the caller at the end.
 */
#include "engine/audio/testkit/OggVorbisWriter.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

#include "engine/core/FileUtil.h"

namespace vestrel {

namespace {
// Owns the encoder's C state for one encoding.
class Encoder {
public:
    Encoder() {
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
    }
    // Clears in the reverse order of setup, because the block and the dsp state refer to
    // structures set up before them. The flags skip the stages that a failed Begin did not reach.
    ~Encoder() {
        if (streamReady) ogg_stream_clear(&stream);
        if (blockReady) vorbis_block_clear(&block);
        if (dspReady) vorbis_dsp_clear(&dsp);
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }

    bool Begin(const PcmClip& clip, float quality) {
        if (vorbis_encode_init_vbr(&info, clip.channels, clip.frequency, quality) != 0) return false;
        vorbis_comment_add_tag(&comment, "ENCODER", "vestrel audiogen");
        if (vorbis_analysis_init(&dsp, &info) != 0) return false;
        dspReady = true;
        if (vorbis_block_init(&dsp, &block) != 0) return false;
        blockReady = true;
        if (ogg_stream_init(&stream, 0x56455354) != 0) return false;
        streamReady = true;
        ogg_packet header, commentPacket, codebooks;
        vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codebooks);
        ogg_stream_packetin(&stream, &header);
        ogg_stream_packetin(&stream, &commentPacket);
        ogg_stream_packetin(&stream, &codebooks);
        // Flushing, rather than waiting for a full page, closes the header pages here, so that
        // audio starts on a fresh page as the Ogg mapping of Vorbis requires.
        ogg_page page;
        while (ogg_stream_flush(&stream, &page) != 0) Append(page);
        return true;
    }

    void Feed(const PcmClip& clip) {
        const long chunk = 4096;
        long frames = clip.frames();
        for (long at = 0; at < frames; at += chunk) {
            long n = std::min(chunk, frames - at);
            // The library wants one array per channel, so the interleaved samples are split: in
            // stereo, frame 5 of the second chunk comes from samples 8202 and 8203, since (4096 +
            // 5) * 2 = 8202.
            float** buffer = vorbis_analysis_buffer(&dsp, int(n));
            for (long i = 0; i < n; ++i)
                for (int c = 0; c < clip.channels; ++c) buffer[c][i] = clip.samples[std::size_t(at + i) * clip.channels + c];
            vorbis_analysis_wrote(&dsp, int(n));
            Drain();
        }
        // Zero frames tells the library that the input has ended. It then releases the blocks it
        // was holding back and marks the last packet as the end of the stream.
        vorbis_analysis_wrote(&dsp, 0);
        Drain();
    }

    void Finish() {
        ogg_page page;
        while (ogg_stream_flush(&stream, &page) != 0) Append(page);
    }

    std::vector<std::uint8_t> bytes;

private:
    void Append(const ogg_page& page) {
        bytes.insert(bytes.end(), page.header, page.header + page.header_len);
        bytes.insert(bytes.end(), page.body, page.body + page.body_len);
    }

    // Moves everything that is ready from analysis to pages. A chunk may complete no block or
    // several, hence the loops at each stage.
    void Drain() {
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            // No packet is taken here: the block goes through the bitrate manager, which hands its
            // packets out in the loop below.
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                ogg_page page;
                while (ogg_stream_pageout(&stream, &page) != 0) Append(page);
            }
        }
    }

    vorbis_info info{};
    vorbis_comment comment{};
    vorbis_dsp_state dsp{};
    vorbis_block block{};
    ogg_stream_state stream{};
    bool dspReady = false, blockReady = false, streamReady = false;
};
}  // namespace

std::optional<std::vector<std::uint8_t>> OggVorbisWriter::Encode(const PcmClip& clip, float quality) {
    if (clip.channels < 1 || clip.channels > 2 || clip.frames() == 0) return std::nullopt;
    Encoder encoder;
    if (!encoder.Begin(clip, quality)) return std::nullopt;
    encoder.Feed(clip);
    encoder.Finish();
    // A member of a local is not moved implicitly on return, so without std::move the whole stream
    // would be copied.
    return std::move(encoder.bytes);
}

bool OggVorbisWriter::Write(const std::filesystem::path& file, const PcmClip& clip, float quality) {
    auto bytes = Encode(clip, quality);
    return bytes && FileUtil::WriteAtomically(file, *bytes);
}

}  // namespace vestrel
