/*
 * Checks clip loading and playback against WAV and OGG data generated by the tests themselves.
 * Most tests write files through the fixture, load them by path without an extension and compare
 * the reported shape, the decoded samples or the collected warnings; others pass bytes straight
 * in. Playback tests attach a clip to a source and render the mix, so decoding errors are seen as
 * they would reach the output. The warning list is shared within a test, so it is cleared before
 * each count that must stand alone.
 */
#include <cstring>

#include "engine/audio/AudioClip.h"
#include "engine/audio/test/AudioTestKit.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"

using namespace vestrel;
using namespace vestrel::audiotest;

namespace {
// A WAV with any sample format, filled with a 0.5-amplitude ramp pattern.
std::string WavOf(int tag, int bits, int channels, int rate, int frames, bool truncate = false) {
    auto u32 = [](std::string& s, std::uint32_t v) { for (int i = 0; i < 4; ++i) s.push_back(char(v >> (8 * i))); };
    auto u16 = [](std::string& s, std::uint16_t v) { s.push_back(char(v)); s.push_back(char(v >> 8)); };
    int block = channels * bits / 8;
    std::string data;
    for (int i = 0; i < frames * channels; ++i) {
        // Even frames are -0.5 and odd frames +0.5, the same on every channel, so a test can tell
        // from the frame number which level to expect.
        double v = 0.5 * ((i / channels) % 2 ? 1 : -1);
        if (tag == 3 && bits == 32) { float f = float(v); data.append(reinterpret_cast<char*>(&f), 4); }
        else if (tag == 3) { double d = v; data.append(reinterpret_cast<char*>(&d), 8); }
        else if (bits == 8) data.push_back(char(std::uint8_t(128 + v * 127)));
        else {
            // The level is scaled to 32 bits and the top bytes are written low byte first. For 16
            // bits b runs over 2 and 3, for 24 bits over 1 to 3.
            std::int32_t x = std::int32_t(v * 2147483647.0);
            for (int b = 4 - bits / 8; b < 4; ++b) data.push_back(char(x >> (8 * b)));
        }
    }
    std::string s = "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36, plus the samples.
    u32(s, 36 + std::uint32_t(data.size()));
    s += "WAVEfmt ";
    u32(s, 16);
    u16(s, std::uint16_t(tag));
    u16(s, std::uint16_t(channels));
    u32(s, std::uint32_t(rate));
    u32(s, std::uint32_t(rate * block));
    u16(s, std::uint16_t(block));
    u16(s, std::uint16_t(bits));
    s += "data";
    u32(s, std::uint32_t(data.size()));
    // The header above still states the full size, so a truncated file promises more than it
    // holds. The extra byte leaves half a frame at the end for 16-bit mono.
    s += truncate ? data.substr(0, data.size() / 2 + 1) : data;
    return s;
}
}  // namespace

// The expected sample counts are length times rate, such as 1.5 s at 22050 Hz for 33075 frames.
// The two short clips are to be decompressed at load and the two of 11 and 12 seconds streamed,
// for either file format.
TEST_F(AudioTest, ClipsReportTheirShapeAndHowTheyAreHeld) {
    WriteWav("Audio/MonoWav", Synth::Tone(440, 1.5, 0.5, 22050, 1));
    WriteOgg("Audio/StereoOgg", Synth::Tone(440, 2.0, 0.5, 44100, 2));
    WriteWav("Audio/LongWav", Synth::ClickTrack(120, 12, 0.5, 8000, 1));
    WriteOgg("Audio/LongOgg", Synth::ClickTrack(120, 11, 0.5, 32000, 1));
    struct Case {
        const char* path;
        int frequency, channels;
        std::int64_t samples;
        AudioClip::LoadType type;
    } cases[] = {
        {"Audio/MonoWav", 22050, 1, 33075, AudioClip::LoadType::DecompressOnLoad},
        {"Audio/StereoOgg", 44100, 2, 88200, AudioClip::LoadType::DecompressOnLoad},
        {"Audio/LongWav", 8000, 1, 96000, AudioClip::LoadType::Streaming},
        {"Audio/LongOgg", 32000, 1, 352000, AudioClip::LoadType::Streaming},
    };
    for (const auto& c : cases) {
        auto clip = AudioClip::Load(c.path);
        ASSERT_TRUE(clip) << c.path;
        EXPECT_EQ(clip->frequency(), c.frequency) << c.path;
        EXPECT_EQ(clip->channels(), c.channels) << c.path;
        EXPECT_EQ(clip->samples(), c.samples) << c.path;
        EXPECT_NEAR(clip->length(), double(c.samples) / c.frequency, 1e-6) << c.path;
        EXPECT_EQ(clip->loadType(), c.type) << c.path;
        EXPECT_EQ(clip->name(), c.path);
    }
    EXPECT_TRUE(warnings.empty());
}

TEST_F(AudioTest, EverySampleFormatOfWavDecodesToTheSameLevel) {
    struct Case {
        int tag, bits, channels;
    } cases[] = {{1, 8, 1}, {1, 16, 2}, {1, 24, 1}, {1, 32, 2}, {3, 32, 1}, {3, 64, 2}};
    for (const auto& c : cases) {
        std::string name = "Audio/F" + std::to_string(c.tag) + "_" + std::to_string(c.bits);
        WriteRaw(name + ".wav", WavOf(c.tag, c.bits, c.channels, 16000, 400));
        auto clip = AudioClip::Load(name);
        ASSERT_TRUE(clip) << name;
        EXPECT_EQ(clip->samples(), 400) << name;
        EXPECT_EQ(clip->channels(), c.channels) << name;
        // Frame 1 is +0.5 on every channel: both stereo outputs carry it.
        auto pcm = clip->DecodeStereo();
        // The tolerance has to cover 8-bit data: +0.5 is stored as 191, which decodes to 63 * 256
        // = 16128, or about 0.492.
        EXPECT_NEAR(pcm[2] / 32768.0, 0.5, 0.01) << name;
        EXPECT_NEAR(pcm[3] / 32768.0, 0.5, 0.01) << name;
        EXPECT_NEAR(pcm[0] / 32768.0, -0.5, 0.01) << name;
    }
}

TEST_F(AudioTest, MissingOrBrokenFilesGiveNoClipAndAWarning) {
    std::string good = WavOf(1, 16, 1, 16000, 400);
    std::string ogg;
    {
        auto bytes = OggVorbisWriter::Encode(Synth::Tone(440, 0.5, 0.5));
        ogg.assign(bytes->begin(), bytes->end());
    }
    // The cases fail at different stages. HeaderOnly stops right after the format chunk's header,
    // NoSamples has a valid format but no frames, and OggGarbled has the right first four bytes,
    // so it gets past the signature check and is refused when the stream is opened.
    struct Case {
        const char* file;
        std::string bytes;
    } cases[] = {
        {"Audio/Empty.wav", ""},
        {"Audio/Text.ogg", "this is not a sound"},
        {"Audio/HeaderOnly.wav", good.substr(0, 20)},
        {"Audio/SixChannels.wav", WavOf(1, 16, 6, 16000, 10)},
        {"Audio/Adpcm.wav", WavOf(2, 16, 1, 16000, 10)},
        {"Audio/NoSamples.wav", WavOf(1, 16, 1, 16000, 0)},
        {"Audio/ZeroRate.wav", WavOf(1, 16, 1, 0, 10)},
        {"Audio/OggCut.ogg", ogg.substr(0, 60)},
        {"Audio/OggGarbled.ogg", "OggS" + std::string(4000, '\x5a')},
    };
    for (const auto& c : cases) {
        WriteRaw(c.file, c.bytes);
        // Load takes a path without its extension, so the last four characters are dropped.
        std::string path = std::string(c.file).substr(0, std::strlen(c.file) - 4);
        warnings.clear();
        EXPECT_FALSE(AudioClip::Load(path)) << c.file;
        // One warning per failure, naming the clip: neither silence nor a repeat passes.
        ASSERT_EQ(warnings.size(), 1u) << c.file;
        EXPECT_NE(warnings[0].find(path), std::string::npos) << warnings[0];
    }
    warnings.clear();
    EXPECT_FALSE(AudioClip::Load("Audio/NotThere"));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "Audio clip not found: Audio/NotThere");
    // A path that climbs out with ".." must give no clip either; whether it warns is not checked.
    EXPECT_FALSE(AudioClip::Load("../Audio/Escape"));
}

TEST_F(AudioTest, AWavCutShortKeepsTheFramesItHas) {
    WriteRaw("Audio/Cut.wav", WavOf(1, 16, 1, 16000, 400, true));
    auto clip = AudioClip::Load("Audio/Cut");
    ASSERT_TRUE(clip);
    // 400 frames are 800 bytes, of which 401 are kept: 200 whole frames and one stray byte.
    EXPECT_EQ(clip->samples(), 200);
}

TEST_F(AudioTest, DamagedVorbisDataNeverCrashesAndPlaysWhatDecodes) {
    auto bytes = *OggVorbisWriter::Encode(Synth::Tone(440, 12.0, 0.5, 22050, 1));
    // A fixed seed damages the same bytes on every run, so a failure can be repeated.
    Random random(7);
    int played = 0;
    for (int round = 0; round < 6; ++round) {
        auto damaged = bytes;
        // Damage past the headers: a run of bytes somewhere in the audio pages.
        std::size_t at = 4000 + random.NextUInt() % (damaged.size() - 8000);
        // The run grows from 200 bytes in the first round to 1700 in the last. It starts at least
        // 4001 bytes before the end, so it stays inside the buffer.
        for (std::size_t i = at; i < at + 200 + round * 300; ++i) damaged[i] = std::uint8_t(random.NextUInt());
        auto clip = AudioClip::FromBytes("Audio/Damaged", damaged);
        if (!clip) continue;  // refused with a warning: also fine
        ++played;
        AudioSource source;
        source.SetClip(clip);
        source.Play();
        // Rendering 13 s of a 12 s clip leaves time to finish, so a source still playing
        // afterwards is stuck on the damage.
        Render(13.0, 0.1);
        EXPECT_FALSE(source.isPlaying()) << round;
    }
    // Without this the test would pass even if every damaged clip were refused and nothing had
    // been played.
    EXPECT_GT(played, 0);
}

TEST_F(AudioTest, ALargeFileIsReadOnlyWhenFirstPlayed) {
    // Noise does not compress: well past the size above which a file is only probed at load.
    PcmClip noise{44100, 2, {}};
    Random random(3);
    for (int i = 0; i < 44100 * 2 * 14; ++i) noise.samples.push_back(0.4f * (random.Value() * 2 - 1));
    WriteOgg("Audio/Noise", noise);
    // Guards the premise: a smaller file would not take the probing path and the checks below
    // would prove nothing about it.
    ASSERT_GT(std::filesystem::file_size(root / "Audio/Noise.ogg"), AudioClip::ProbeAboveBytes);
    // Built from bytes in memory as the reference for the frame count that the probed clip must
    // report.
    auto whole = AudioClip::FromBytes("whole", *OggVorbisWriter::Encode(noise, 0.6f));
    ASSERT_TRUE(whole);

    auto clip = AudioClip::Load("Audio/Noise");
    // Loaded while the file exists but first played after it is removed. The other clip cannot
    // serve for that, as it has been played by then.
    auto gone = AudioClip::Load("Audio/Noise");
    ASSERT_TRUE(clip && gone);
    EXPECT_EQ(clip->samples(), whole->samples());
    EXPECT_EQ(clip->frequency(), 44100);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->loadType(), AudioClip::LoadType::Streaming);

    AudioSource source;
    source.SetClip(clip);
    source.Play();
    EXPECT_GT(Render(0.5).Rms(0.05, 0.5), 0.1);
    source.Stop();

    // A file taken away after the load leaves its clip silent, said once.
    std::filesystem::remove(root / "Audio/Noise.ogg");
    warnings.clear();
    source.SetClip(gone);
    source.Play();
    EXPECT_LT(Render(0.5).Rms(0.05, 0.5), 1e-4);
    source.Play();
    Render(0.2);
    // Two plays of the unreadable clip must add up to a single warning.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "Audio clip unreadable: Audio/Noise");
}
