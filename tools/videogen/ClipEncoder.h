#pragma once
#include <filesystem>
#include <string>

namespace vestrel {

// What a stand-in clip holds. The picture comes from ClipPainter; the sound is
// a sine whose pitch steps up every second (ToneHz), so the picture and the
// sound can be checked against each other.
struct ClipFormat {
    int width = 1280;
    int height = 720;
    int fps = 30;
    double seconds = 8.0;
    bool video = true;
    bool audio = true;
    int sampleRate = 48000;
};

class ClipEncoder {
public:
    // The tone's pitch during second `second` of the clip.
    static double ToneHz(int second) { return 400.0 + 100.0 * second; }

    // Writes H.264 and AAC in MP4 (the index at the front, so the file plays
    // from its start). The file appears whole or not at all. False with
    // `error` set when an encoder is missing or the file cannot be written.
    static bool Write(const std::filesystem::path& file, const ClipFormat& format, std::string& error);
};

}  // namespace vestrel
