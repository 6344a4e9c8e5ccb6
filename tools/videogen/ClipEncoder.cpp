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
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    SwsContext* sws = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    bool fileOpen = false;

    ~Encode() {
        sws_freeContext(sws);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (out && fileOpen) avio_closep(&out->pb);
        avformat_free_context(out);
    }
};

bool OpenVideo(Encode& e, const ClipSpec& spec, std::string& error) {
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec) codec = avcodec_find_encoder(AV_CODEC_ID_H264);
    if (!codec) return error = "no H.264 encoder in this libavcodec", false;
    e.video = avcodec_alloc_context3(codec);
    e.video->width = spec.width;
    e.video->height = spec.height;
    e.video->pix_fmt = AV_PIX_FMT_YUV420P;
    e.video->time_base = AVRational{1, spec.fps};
    e.video->framerate = AVRational{spec.fps, 1};
    e.video->gop_size = spec.fps;
    e.video->max_b_frames = 2;
    if (e.out->oformat->flags & AVFMT_GLOBALHEADER) e.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // Fast enough for the build; sharp enough that the frame-number cells stay clean.
    av_opt_set(e.video->priv_data, "preset", "veryfast", 0);
    av_opt_set(e.video->priv_data, "crf", "20", 0);
    if (int r = avcodec_open2(e.video, codec, nullptr); r < 0) return error = "H.264 encoder: " + AvError(r), false;
    e.videoStream = avformat_new_stream(e.out, nullptr);
    e.videoStream->time_base = e.video->time_base;
    avcodec_parameters_from_context(e.videoStream->codecpar, e.video);
    e.sws = sws_getContext(spec.width, spec.height, AV_PIX_FMT_RGB24, spec.width, spec.height, AV_PIX_FMT_YUV420P,
                           SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!e.sws) return error = "no RGB to YUV converter", false;
    return true;
}

bool OpenAudio(Encode& e, const ClipSpec& spec, std::string& error) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec) return error = "no AAC encoder in this libavcodec", false;
    e.audio = avcodec_alloc_context3(codec);
    e.audio->sample_rate = spec.sampleRate;
    e.audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
    e.audio->bit_rate = 128000;
    av_channel_layout_default(&e.audio->ch_layout, 2);
    e.audio->time_base = AVRational{1, spec.sampleRate};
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
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
        if (r < 0) return error = "encoder: " + AvError(r), false;
        av_packet_rescale_ts(e.packet, codec->time_base, stream->time_base);
        e.packet->stream_index = stream->index;
        if (int w = av_interleaved_write_frame(e.out, e.packet); w < 0)
            return error = "cannot write: " + AvError(w), false;
    }
}

bool EncodePicture(Encode& e, const ClipSpec& spec, ClipPainter& painter, int number, int frameCount,
                   std::string& error) {
    const auto& rgb = painter.Paint(number, frameCount);
    av_frame_unref(e.frame);
    e.frame->format = AV_PIX_FMT_YUV420P;
    e.frame->width = spec.width;
    e.frame->height = spec.height;
    if (av_frame_get_buffer(e.frame, 0) < 0) return error = "out of memory", false;
    const std::uint8_t* src[1] = {rgb.data()};
    int srcStride[1] = {spec.width * 3};
    sws_scale(e.sws, src, srcStride, 0, spec.height, e.frame->data, e.frame->linesize);
    e.frame->pts = number;
    return Drain(e, e.video, e.videoStream, e.frame, error);
}

bool EncodeSound(Encode& e, const ClipSpec& spec, std::int64_t first, double& phase, std::string& error) {
    int n = e.audio->frame_size;
    av_frame_unref(e.frame);
    e.frame->format = AV_SAMPLE_FMT_FLTP;
    e.frame->nb_samples = n;
    e.frame->sample_rate = spec.sampleRate;
    av_channel_layout_copy(&e.frame->ch_layout, &e.audio->ch_layout);
    if (av_frame_get_buffer(e.frame, 0) < 0) return error = "out of memory", false;
    auto* left = reinterpret_cast<float*>(e.frame->data[0]);
    auto* right = reinterpret_cast<float*>(e.frame->data[1]);
    for (int i = 0; i < n; ++i) {
        int second = int((first + i) / spec.sampleRate);
        bool inside = double(first + i) < spec.seconds * spec.sampleRate;
        left[i] = right[i] = inside ? float(0.4 * std::sin(phase)) : 0.0f;
        // The phase runs on across each step, so the pitch changes without a click.
        phase = std::fmod(phase + 2 * std::numbers::pi * ClipEncoder::ToneHz(second) / spec.sampleRate,
                          2 * std::numbers::pi);
    }
    e.frame->pts = first;
    return Drain(e, e.audio, e.audioStream, e.frame, error);
}

}  // namespace

bool ClipEncoder::Write(const std::filesystem::path& file, const ClipSpec& spec, std::string& error) {
    if (spec.width <= 0 || spec.height <= 0 || spec.width % 2 || spec.height % 2 || spec.fps <= 0 ||
        !(spec.seconds > 0) || spec.seconds > 600 || (!spec.video && !spec.audio))
        return error = "a clip needs an even size, a frame rate, 0 to 600 seconds and a stream", false;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::filesystem::path partial = file;
    partial += ".partial";

    Encode e;
    if (avformat_alloc_output_context2(&e.out, nullptr, "mp4", partial.c_str()) < 0 || !e.out)
        return error = "no MP4 muxer", false;
    if (spec.video && !OpenVideo(e, spec, error)) return false;
    if (spec.audio && !OpenAudio(e, spec, error)) return false;
    if (int r = avio_open(&e.out->pb, partial.c_str(), AVIO_FLAG_WRITE); r < 0)
        return error = "cannot open " + partial.string() + ": " + AvError(r), false;
    e.fileOpen = true;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "movflags", "+faststart", 0);
    int r = avformat_write_header(e.out, &options);
    av_dict_free(&options);
    if (r < 0) return error = "cannot write the header: " + AvError(r), false;

    e.frame = av_frame_alloc();
    e.packet = av_packet_alloc();
    int frameCount = int(std::lround(spec.seconds * spec.fps));
    std::int64_t sampleCount = std::llround(spec.seconds * spec.sampleRate);
    ClipPainter painter(spec.width, spec.height);
    int number = 0;
    std::int64_t sample = 0;
    double phase = 0;
    // Picture and sound in time order, so the muxer interleaves them closely.
    while ((spec.video && number < frameCount) || (spec.audio && sample < sampleCount)) {
        bool pictureNext = spec.video && number < frameCount &&
                           (!spec.audio || sample >= sampleCount ||
                            double(number) / spec.fps <= double(sample) / spec.sampleRate);
        if (pictureNext) {
            if (!EncodePicture(e, spec, painter, number++, frameCount, error)) return false;
        } else {
            if (!EncodeSound(e, spec, sample, phase, error)) return false;
            sample += e.audio->frame_size;
        }
    }
    if (spec.video && !Drain(e, e.video, e.videoStream, nullptr, error)) return false;
    if (spec.audio && !Drain(e, e.audio, e.audioStream, nullptr, error)) return false;
    if (int w = av_write_trailer(e.out); w < 0) return error = "cannot finish the file: " + AvError(w), false;
    if (int c = avio_closep(&e.out->pb); c < 0) return error = "cannot close the file: " + AvError(c), false;
    e.fileOpen = false;
    std::filesystem::rename(partial, file, ec);
    if (ec) return error = "cannot rename " + partial.string() + ": " + ec.message(), false;
    return true;
}

}  // namespace vestrel
