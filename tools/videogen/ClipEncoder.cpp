/*
 * Encodes painted pictures and a stepped tone as H.264 and AAC into an MP4 file. Write checks the
 * format and opens an encoder for each wanted stream, then picks EncodePicture or EncodeSound by
 * whichever is due next; both fill the one shared frame and pass it to Drain, which writes the
 * finished packets. Streams must exist before the header is written, and the encoders must be
 * flushed before the trailer. The output grows under a ".partial" name and takes its real name
 * only once closed, so a failed run does not leave a broken clip in its place.
 */
#include "tools/videogen/ClipEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <memory>
#include <numbers>
#include <system_error>

#include "tools/videogen/ClipPainter.h"

namespace vestrel {

namespace {

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Owns everything one encode opens, so every early return cleans up.
struct Encode {
    AVFormatContext* out = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    // Both streams belong to the format context and go with it, so the destructor does not free
    // them.
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    SwsContext* sws = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    // True only while the output file is open, which tells the destructor whether to close it.
    bool fileOpen = false;

    ~Encode() {
        sws_freeContext(sws);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        // The file handle is reached through the format context, so it has to be closed before
        // that context is freed.
        if (out && fileOpen) avio_closep(&out->pb);
        avformat_free_context(out);
    }
};

bool OpenVideo(Encode& e, const ClipFormat& format, std::string& error) {
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec) codec = avcodec_find_encoder(AV_CODEC_ID_H264);
    // The comma stores the message and then returns false, the form every failure here takes.
    if (!codec) return error = "no H.264 encoder in this libavcodec", false;
    e.video = avcodec_alloc_context3(codec);
    e.video->width = format.width;
    e.video->height = format.height;
    // This format halves the colour planes in both directions, which is why Write insists on an
    // even width and height.
    e.video->pix_fmt = AV_PIX_FMT_YUV420P;
    e.video->time_base = AVRational{1, format.fps};
    e.video->framerate = AVRational{format.fps, 1};
    // At most one second of pictures between keyframes, so a seek has little to decode.
    e.video->gop_size = format.fps;
    e.video->max_b_frames = 2;
    // MP4 keeps the codec's setup data in its header rather than in the stream. The flag has to be
    // set before the encoder opens.
    if (e.out->oformat->flags & AVFMT_GLOBALHEADER) e.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // Fast enough for the build; sharp enough that the frame-number cells stay clean.
    av_opt_set(e.video->priv_data, "preset", "veryfast", 0);
    av_opt_set(e.video->priv_data, "crf", "20", 0);
    if (int r = avcodec_open2(e.video, codec, nullptr); r < 0) return error = "H.264 encoder: " + AvError(r), false;
    e.videoStream = avformat_new_stream(e.out, nullptr);
    e.videoStream->time_base = e.video->time_base;
    // Copied after the open, because the encoder produces its setup data only then.
    avcodec_parameters_from_context(e.videoStream->codecpar, e.video);
    // The size stays the same; only the pixel layout changes.
    e.sws = sws_getContext(format.width, format.height, AV_PIX_FMT_RGB24, format.width, format.height, AV_PIX_FMT_YUV420P,
                           SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!e.sws) return error = "no RGB to YUV converter", false;
    return true;
}

bool OpenAudio(Encode& e, const ClipFormat& format, std::string& error) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec) return error = "no AAC encoder in this libavcodec", false;
    e.audio = avcodec_alloc_context3(codec);
    e.audio->sample_rate = format.sampleRate;
    // Planar floats: each channel has its own plane, which EncodeSound fills separately.
    e.audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
    e.audio->bit_rate = 128000;
    av_channel_layout_default(&e.audio->ch_layout, 2);
    // One tick a sample, so a sound frame's timestamp is simply the index of its first sample.
    e.audio->time_base = AVRational{1, format.sampleRate};
    if (e.out->oformat->flags & AVFMT_GLOBALHEADER) e.audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (int r = avcodec_open2(e.audio, codec, nullptr); r < 0) return error = "AAC encoder: " + AvError(r), false;
    e.audioStream = avformat_new_stream(e.out, nullptr);
    e.audioStream->time_base = e.audio->time_base;
    avcodec_parameters_from_context(e.audioStream->codecpar, e.audio);
    return true;
}

// Sends one frame (null: the end) and writes every packet the encoder has ready.
bool Drain(Encode& e, AVCodecContext* codec, AVStream* stream, const AVFrame* frame, std::string& error) {
    if (int r = avcodec_send_frame(codec, frame); r < 0) return error = "encoder: " + AvError(r), false;
    while (true) {
        int r = avcodec_receive_packet(codec, e.packet);
        // Neither code is a failure: the first means the encoder wants more input, the second that
        // it is empty after the closing null frame.
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
        if (r < 0) return error = "encoder: " + AvError(r), false;
        // Writing the header may change a stream's time base, so timestamps are converted here.
        // Picture 15 at 30 fps becomes 7680 if the stream ticks at 1/15360 of a second.
        av_packet_rescale_ts(e.packet, codec->time_base, stream->time_base);
        e.packet->stream_index = stream->index;
        // This call takes over the packet's data and leaves the packet blank, so it can be reused
        // without an unref.
        if (int w = av_interleaved_write_frame(e.out, e.packet); w < 0)
            return error = "cannot write: " + AvError(w), false;
    }
}

bool EncodePicture(Encode& e, const ClipFormat& format, ClipPainter& painter, int number, int frameCount,
                   std::string& error) {
    const auto& rgb = painter.Paint(number, frameCount);
    // The encoder may still hold the last picture's buffer, so the frame lets go of it and gets a
    // new one. The unref also resets the fields, so they are set again each time.
    av_frame_unref(e.frame);
    e.frame->format = AV_PIX_FMT_YUV420P;
    e.frame->width = format.width;
    e.frame->height = format.height;
    if (av_frame_get_buffer(e.frame, 0) < 0) return error = "out of memory", false;
    const std::uint8_t* src[1] = {rgb.data()};
    // Rows are read as three bytes a pixel with no padding between them.
    int srcStride[1] = {format.width * 3};
    sws_scale(e.sws, src, srcStride, 0, format.height, e.frame->data, e.frame->linesize);
    e.frame->pts = number;
    return Drain(e, e.video, e.videoStream, e.frame, error);
}

bool EncodeSound(Encode& e, const ClipFormat& format, std::int64_t first, double& phase, std::string& error) {
    // The opened encoder dictates this length, and each frame sent is exactly that long.
    int n = e.audio->frame_size;
    av_frame_unref(e.frame);
    e.frame->format = AV_SAMPLE_FMT_FLTP;
    e.frame->nb_samples = n;
    e.frame->sample_rate = format.sampleRate;
    av_channel_layout_copy(&e.frame->ch_layout, &e.audio->ch_layout);
    if (av_frame_get_buffer(e.frame, 0) < 0) return error = "out of memory", false;
    auto* left = reinterpret_cast<float*>(e.frame->data[0]);
    auto* right = reinterpret_cast<float*>(e.frame->data[1]);
    for (int i = 0; i < n; ++i) {
        int second = int((first + i) / format.sampleRate);
        // Samples past the clip's end are silent and only fill up the last frame. With 1024-sample
        // frames, one second at 48000 Hz takes 47 frames, the last holding 896 samples of tone and
        // 128 of silence.
        bool inside = double(first + i) < format.seconds * format.sampleRate;
        left[i] = right[i] = inside ? float(0.4 * std::sin(phase)) : 0.0f;
        // The phase runs on across each step, so the pitch changes without a click.
        phase = std::fmod(phase + 2 * std::numbers::pi * ClipEncoder::ToneHz(second) / format.sampleRate,
                          2 * std::numbers::pi);
    }
    e.frame->pts = first;
    return Drain(e, e.audio, e.audioStream, e.frame, error);
}

}  // namespace

bool ClipEncoder::Write(const std::filesystem::path& file, const ClipFormat& format, std::string& error) {
    // Writing the length test as a negated comparison also turns away NaN, for which every
    // comparison is false.
    if (format.width <= 0 || format.height <= 0 || format.width % 2 || format.height % 2 || format.fps <= 0 ||
        !(format.seconds > 0) || format.seconds > 600 || (!format.video && !format.audio))
        return error = "a clip needs an even size, a frame rate, 0 to 600 seconds and a stream", false;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::filesystem::path partial = file;
    partial += ".partial";

    Encode e;
    // The muxer is named outright, since it could not be guessed from a name ending in ".partial".
    if (avformat_alloc_output_context2(&e.out, nullptr, "mp4", partial.c_str()) < 0 || !e.out)
        return error = "no MP4 muxer", false;
    if (format.video && !OpenVideo(e, format, error)) return false;
    if (format.audio && !OpenAudio(e, format, error)) return false;
    if (int r = avio_open(&e.out->pb, partial.c_str(), AVIO_FLAG_WRITE); r < 0)
        return error = "cannot open " + partial.string() + ": " + AvError(r), false;
    e.fileOpen = true;
    AVDictionary* options = nullptr;
    // Moves the index to the front when the file is finished, so a player can start before it has
    // the whole clip.
    av_dict_set(&options, "movflags", "+faststart", 0);
    int r = avformat_write_header(e.out, &options);
    // The header call leaves the options it did not use in the dictionary, so it is freed whether
    // or not the call succeeded.
    av_dict_free(&options);
    if (r < 0) return error = "cannot write the header: " + AvError(r), false;

    e.frame = av_frame_alloc();
    e.packet = av_packet_alloc();
    // Rounded to the nearest picture: 1.5 seconds at 25 fps is 37.5 and gives 38.
    int frameCount = int(std::lround(format.seconds * format.fps));
    std::int64_t sampleCount = std::llround(format.seconds * format.sampleRate);
    ClipPainter painter(format.width, format.height);
    int number = 0;
    std::int64_t sample = 0;
    double phase = 0;
    // Picture and sound in time order, so the muxer interleaves them closely.
    while ((format.video && number < frameCount) || (format.audio && sample < sampleCount)) {
        // A tie goes to the picture, and once one stream is finished the other runs on alone. At
        // 30 fps and 48000 Hz with 1024-sample frames the order starts picture 0, two sound frames
        // (to 0.043 s), then picture 1 (0.033 s).
        bool pictureNext = format.video && number < frameCount &&
                           (!format.audio || sample >= sampleCount ||
                            double(number) / format.fps <= double(sample) / format.sampleRate);
        if (pictureNext) {
            if (!EncodePicture(e, format, painter, number++, frameCount, error)) return false;
        } else {
            if (!EncodeSound(e, format, sample, phase, error)) return false;
            sample += e.audio->frame_size;
        }
    }
    // Encoders hold frames back, the video one to order its B-frames, so without this flush the
    // end of the clip would be missing.
    if (format.video && !Drain(e, e.video, e.videoStream, nullptr, error)) return false;
    if (format.audio && !Drain(e, e.audio, e.audioStream, nullptr, error)) return false;
    if (int w = av_write_trailer(e.out); w < 0) return error = "cannot finish the file: " + AvError(w), false;
    // Closing writes out what is still buffered, so a full disk may show up only here. It must
    // come before the rename.
    if (int c = avio_closep(&e.out->pb); c < 0) return error = "cannot close the file: " + AvError(c), false;
    e.fileOpen = false;
    std::filesystem::rename(partial, file, ec);
    if (ec) return error = "cannot rename " + partial.string() + ": " + ec.message(), false;
    return true;
}

}  // namespace vestrel
