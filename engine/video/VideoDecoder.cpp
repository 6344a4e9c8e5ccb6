/*
 * Decodes a video file with FFmpeg into a VideoQueue: pictures as RGBA frames fitted to a target
 * size, sound as 16-bit stereo. Run opens the file, then loops in small steps that take a decoded
 * frame, feed a decoder or read one more packet. Packets wait in one list per stream between
 * reading and decoding. Times of both streams are seconds counted from the file's start, so they
 * can be compared with the player's clock. The first picture posts Prepared, the end posts Ended,
 * an error posts Failed, and an abort stops the loop without a report.
 */
#include "engine/video/VideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <mutex>
#include <new>

#include "engine/video/VideoQueue.h"

namespace vestrel {

namespace {

// Containers the game's videos come in. Without the list a file of any kind
// (a text file included) could be taken by one of FFmpeg's many readers.
constexpr const char* Containers = "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm";
// A decoder fails this many packets in a row before the picture counts as broken.
constexpr int MaxBrokenInARow = 30;

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

std::string Clock(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

// FFmpeg calls this while it waits on the file. A result of 1 makes it give up with AVERROR_EXIT,
// so an abort need not wait for a long read.
int Interrupt(void* queue) { return static_cast<VideoQueue*>(queue)->aborted() ? 1 : 0; }

// av_packet_free nulls only the loop's copy of the pointer, so the list is cleared to leave no
// dangling entries.
void FreePackets(std::deque<AVPacket*>& packets) {
    for (AVPacket* p : packets) av_packet_free(&p);
    packets.clear();
}

}  // namespace

VideoDecoder::VideoDecoder(VideoQueue& q) : queue(q) {
    // Every failure is reported in the player's own words; FFmpeg's lines would only repeat it.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
}

// Each of these calls accepts a null pointer, so a decoder whose Open stopped halfway is taken
// down the same way as a finished one.
VideoDecoder::~VideoDecoder() {
    FreePackets(picturePackets);
    FreePackets(soundPackets);
    av_packet_free(&packet);
    av_frame_free(&frame);
    sws_freeContext(scaler);
    swr_free(&resampler);
    avcodec_free_context(&picture);
    avcodec_free_context(&sound);
    avformat_close_input(&format);
}

void VideoDecoder::Run() {
    std::string error;
    try {
        // Decode returns true after an abort as well as after a full run, and neither leaves
        // anything to report here.
        if (Open(error) && Decode(error)) return;
    } catch (const std::bad_alloc&) {
        error = "out of memory while decoding the video";
    }
    // Opening or reading can fail because of the abort itself, and that is not reported as a
    // broken video.
    if (!queue.aborted()) queue.Post({VideoQueue::Report::Kind::Failed, {}, error});
}

// A timestamp counts units of its stream's time base: 180000 at 1/90000 is 2.0 s, and with an
// origin of 0.5 the result is 1.5. Open has to set origin before the first call.
double VideoDecoder::Seconds(std::int64_t timestamp, int stream) const {
    return double(timestamp) * av_q2d(format->streams[stream]->time_base) - origin;
}

bool VideoDecoder::Open(std::string& error) {
    packet = av_packet_alloc();
    frame = av_frame_alloc();
    format = avformat_alloc_context();
    // The comma sets the message and then yields false, a form used by the failure returns below
    // too.
    if (!packet || !frame || !format) return error = "out of memory while opening the video", false;
    format->interrupt_callback.callback = &Interrupt;
    // Set before the file is opened, so that opening can be interrupted too.
    format->interrupt_callback.opaque = &queue;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "format_whitelist", Containers, 0);
    // Plain files only: nothing inside a file can make the player open a URL.
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    // The "file:" prefix keeps a colon in a file name from reading as a protocol.
    int r = avformat_open_input(&format, ("file:" + queue.path).c_str(), nullptr, &options);
    av_dict_free(&options);
    // On failure avformat_open_input has already freed the context and nulled format, which leaves
    // the destructor nothing to close.
    if (r < 0) {
        if (r == AVERROR(ENOENT)) return error = "the video file does not exist", false;
        // No message is set, since this code means that Interrupt saw an abort.
        if (r == AVERROR_EXIT) return false;
        return error = "not a video file the player can read (" + AvError(r) + ")", false;
    }
    if ((r = avformat_find_stream_info(format, nullptr)) < 0)
        return error = "cannot read the video's streams (" + AvError(r) + ")", false;
    // The container's start time is in microseconds: 1400000 gives an origin of 1.4 s. Without
    // one, times count from zero.
    origin = format->start_time != AV_NOPTS_VALUE ? double(format->start_time) / AV_TIME_BASE : 0.0;
    // The picture comes first because the choice of sound track uses its stream index. A missing
    // picture fails the opening, while OpenSound has no way to fail it.
    if (!OpenPicture(error)) return false;
    OpenSound();
    return true;
}

bool VideoDecoder::OpenPicture(std::string& error) {
    const AVCodec* codec = nullptr;
    pictureStream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (pictureStream == AVERROR_STREAM_NOT_FOUND) return error = "the file holds no video stream", false;
    if (pictureStream < 0 || !codec) return error = "the video's picture format has no decoder", false;
    AVStream* st = format->streams[pictureStream];
    const AVCodecParameters* par = st->codecpar;
    if (par->width <= 0 || par->height <= 0) return error = "the video does not say its picture size", false;
    // This tests the size the file announces; HandlePicture tests each decoded frame again, as the
    // size can change within a stream.
    if (par->width > MaxFrameSide || par->height > MaxFrameSide)
        return error = "the video's pictures are " + std::to_string(par->width) + " x " + std::to_string(par->height) +
                       ", larger than the " + std::to_string(MaxFrameSide) + " x " + std::to_string(MaxFrameSide) +
                       " the player takes",
               false;
    picture = avcodec_alloc_context3(codec);
    if (!picture || avcodec_parameters_to_context(picture, par) < 0)
        return error = "out of memory while opening the video", false;
    picture->pkt_timebase = st->time_base;
    // The decoder itself refuses pictures the stream did not announce, before allocating them.
    picture->max_pixels = std::int64_t(MaxFrameSide) * MaxFrameSide;
    picture->thread_count = 2;
    if (int r = avcodec_open2(picture, codec, nullptr); r < 0)
        return error = "cannot open the picture decoder (" + AvError(r) + ")", false;

    AVRational rate = av_guess_frame_rate(format, st, nullptr);
    double fps = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0.0;
    // An unknown rate is 0 here and becomes 30, as does a guess such as 1000. This keeps the
    // division below valid and frameDuration between 1/240 s and 1 s.
    if (!(fps >= 1 && fps <= 240)) fps = 30;
    frameDuration = 1.0 / fps;
    // The picture stream may start later than the file. Frame numbers count from this time, so its
    // first picture is still number 0.
    pictureStart = st->start_time != AV_NOPTS_VALUE ? Seconds(st->start_time, pictureStream) : 0.0;
    info.width = par->width;
    info.height = par->height;
    info.frameRate = fps;
    if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
        info.length = double(format->duration) / AV_TIME_BASE;
    else if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
        info.length = double(st->duration) * av_q2d(st->time_base);
    // If the container gives no count, it is estimated: 10 s at 25 frames a second gives 250.
    info.frameCount = st->nb_frames > 0 ? st->nb_frames : std::int64_t(std::llround(info.length * fps));
    return true;
}

void VideoDecoder::OpenSound() {
    const AVCodec* codec = nullptr;
    // Naming the picture stream makes FFmpeg prefer a sound track that belongs with it.
    int index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, pictureStream, &codec, 0);
    if (index < 0 || !codec) return;
    const AVCodecParameters* par = format->streams[index]->codecpar;
    // A sound track the output cannot take leaves the video silent, not broken.
    if (par->sample_rate < 8000 || par->sample_rate > 192000 || par->ch_layout.nb_channels < 1 ||
        par->ch_layout.nb_channels > 16)
        return;
    sound = avcodec_alloc_context3(codec);
    if (!sound || avcodec_parameters_to_context(sound, par) < 0 || avcodec_open2(sound, codec, nullptr) < 0) {
        avcodec_free_context(&sound);
        return;
    }
    sound->pkt_timebase = format->streams[index]->time_base;
    // Set after the decoder has opened, because Decode takes an index of 0 or more to mean that
    // sound can be decoded.
    soundStream = index;
    info.audioTracks = 1;
    // This is also the output rate: HandleSound resamples to it even if the track changes its rate
    // later.
    info.audioFrequency = par->sample_rate;
}

// Each turn tries the decoders first and reads the file only if they could do nothing, which keeps
// the packet lists short. False means error is set; true means the video ended or the queue was
// aborted.
bool VideoDecoder::Decode(std::string& error) {
    while (!queue.aborted()) {
        bool progressed = false;
        if (!pictureEnded && queue.HasFrameRoom() && !StepPicture(progressed, error)) return false;

        // Read once per turn, so that every test below works with the same answer even if the
        // player switches sound meanwhile.
        bool want = soundStream >= 0 && queue.wantSound.load();
        if (want != soundWanted) {
            // Sound skipped while muted leaves a gap; the decoder starts clean after it.
            if (want) avcodec_flush_buffers(sound);
            else DropSoundPackets();
            // Demux uses this flag to keep or drop sound packets, so it follows the flush or the
            // drop above.
            soundWanted = want;
        }
        if (want && !soundEnded && queue.HasSoundRoom(info.audioFrequency)) StepSound(progressed);

        // Sound that is not wanted does not hold up the end of the video.
        if (pictureEnded && (!want || soundEnded)) return Finish(error);
        bool needPackets = (!pictureEnded && picturePackets.empty()) || (want && !soundEnded && soundPackets.empty());
        if (!progressed && !demuxEnded && needPackets && !Demux(progressed, error)) return false;
        // Nothing moved in this turn, for example because the queue is full, so the thread waits
        // instead of spinning.
        if (!progressed) queue.WaitForRoom(!pictureEnded, want && !soundEnded ? info.audioFrequency : 0, 0.05);
    }
    return true;
}

// Takes one finished frame or, if there is none, feeds the decoder one packet. A false result
// always comes with an error; having nothing to do returns true with progressed unchanged.
bool VideoDecoder::StepPicture(bool& progressed, std::string& error) {
    int r = avcodec_receive_frame(picture, frame);
    if (r == 0) {
        progressed = true;
        brokenInARow = 0;
        bool ok = HandlePicture(error);
        av_frame_unref(frame);
        return ok;
    }
    if (r == AVERROR_EOF) {
        pictureEnded = progressed = true;
        return true;
    }
    // EAGAIN is the normal request for more input and does not count. Other errors add up until a
    // good frame resets the count, so 30 in a row are tolerated and the 31st fails.
    if (r != AVERROR(EAGAIN) && ++brokenInARow > MaxBrokenInARow)
        return error = "the video's picture data is damaged (" + AvError(r) + ")", false;
    if (!picturePackets.empty()) {
        AVPacket* p = picturePackets.front();
        r = avcodec_send_packet(picture, p);
        // The decoder is full. The packet stays at the front of the list and is sent again once a
        // frame has been taken out.
        if (r == AVERROR(EAGAIN)) return true;
        picturePackets.pop_front();
        av_packet_free(&p);
        progressed = true;
        if (r < 0 && ++brokenInARow > MaxBrokenInARow)
            return error = "the video's picture data is damaged (" + AvError(r) + ")", false;
    } else if (demuxEnded && !pictureFlushed) {
        // A null packet tells the decoder that no more input follows. It then hands out the frames
        // it still holds and ends with AVERROR_EOF, which sets pictureEnded.
        avcodec_send_packet(picture, nullptr);
        pictureFlushed = progressed = true;
    }
    return true;
}

bool VideoDecoder::HandlePicture(std::string& error) {
    if (frame->width <= 0 || frame->height <= 0 || frame->width > MaxFrameSide || frame->height > MaxFrameSide)
        return error = "a picture of " + std::to_string(frame->width) + " x " + std::to_string(frame->height) +
                       " is larger than the player takes",
               false;
    // A picture without a timestamp is placed right after the latest one seen.
    double time = frame->best_effort_timestamp != AV_NOPTS_VALUE ? Seconds(frame->best_effort_timestamp, pictureStream)
                                                                 : lastPictureEnd;
    double end = time + frameDuration;
    // The maximum keeps this from moving backwards when a picture carries an earlier time.
    lastPictureEnd = std::max(lastPictureEnd, end);
    // Late already: the player has moved past it, so it is never scaled or shown.
    if (prepared && end <= queue.clock.load()) {
        // A picture at 2.00 s lasting 0.04 s ends at 2.04, so a clock at 2.05 skips it. The first
        // picture is never skipped, because Prepared has to follow a real frame.
        ++queue.skippedLate;
        queue.decodedUpTo = lastPictureEnd;
        return true;
    }

    auto out = queue.FreeFrame();
    out->time = time;
    out->duration = frameDuration;
    // Rounding absorbs small errors in the timestamps: 1.01 s at 0.04 s a frame is 25.25, number
    // 25. Times before the start become 0.
    out->number = std::max<std::int64_t>(0, std::llround((time - pictureStart) / frameDuration));
    if (queue.presentPictures) {
        if (!Scale(*out, error)) return false;
    } else {
        // The frame still carries its time and number. Its zero size also makes Scale repaint the
        // buffer in full if it is used for a picture later.
        out->pixels.clear();
        out->width = out->height = 0;
    }
    queue.PushFrame(std::move(out));
    // Only once the picture can be taken: until then the player's clock waits for it.
    queue.decodedUpTo = lastPictureEnd;
    if (!prepared) {
        prepared = true;
        queue.Post({VideoQueue::Report::Kind::Prepared, info, {}});
    }
    return true;
}

bool VideoDecoder::Scale(VideoFrame& out, std::string& error) {
    int tw = queue.targetWidth, th = queue.targetHeight;
    // Fitted inside the target at the picture's display shape, centred, black around it.
    double aspect = double(frame->width) / frame->height;
    // Pixels need not be square: 720 x 576 with a 16:15 sample shape is shown as 4:3, not 5:4.
    if (frame->sample_aspect_ratio.num > 0 && frame->sample_aspect_ratio.den > 0)
        aspect *= av_q2d(frame->sample_aspect_ratio);
    // Full width is tried first, then full height if that is too tall. A 1920 x 1080 picture in a
    // 1024 x 1024 target becomes 1024 x 576, with y at 224.
    int w = tw, h = int(std::lround(tw / aspect));
    if (h > th) h = th, w = int(std::lround(th * aspect));
    // A very long or narrow picture could round to 0 on one side, which the scaler cannot work
    // with.
    w = std::clamp(w, 1, tw);
    h = std::clamp(h, 1, th);
    int x = (tw - w) / 2, y = (th - h) / 2;
    if (x != fitX || y != fitY || w != fitW || h != fitH) fitX = x, fitY = y, fitW = w, fitH = h, ++layout;
    // Frames are reused. If size and layout still match, the new picture covers exactly the old
    // one and the black bars can stay, so the buffer is not cleared each time.
    if (out.width != tw || out.height != th || out.layout != layout) {
        out.pixels.assign(std::size_t(tw) * th, Color32(0, 0, 0, 255));
        out.width = tw;
        out.height = th;
        out.layout = layout;
    }
    // Returns the same scaler while sizes and format stay the same; otherwise it frees the old one
    // and makes a new one.
    scaler = sws_getCachedContext(scaler, frame->width, frame->height, AVPixelFormat(frame->format), w, h,
                                  AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler) return error = "the video's pixel format cannot be converted", false;
    int colorspace = frame->colorspace == AVCOL_SPC_UNSPECIFIED ? SWS_CS_DEFAULT : int(frame->colorspace);
    // Colour matrix and range packed into one number to compare: matrix 1 gives 2 in limited range
    // and 3 in full range.
    int colour = colorspace * 2 + (frame->color_range == AVCOL_RANGE_JPEG);
    if (scaler != colourScaler || colour != scalerColour) {
        sws_setColorspaceDetails(scaler, sws_getCoefficients(colorspace), frame->color_range == AVCOL_RANGE_JPEG,
                                 sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
        colourScaler = scaler;
        scalerColour = colour;
    }
    // Written upwards from the top row of the fitted area, so the buffer ends up bottom row first.
    std::uint8_t* dst[4] = {reinterpret_cast<std::uint8_t*>(&out.pixels[std::size_t(y + h - 1) * tw + x]), nullptr,
                            nullptr, nullptr};
    // The negative stride steps back one row of 4-byte pixels. In the 1024 example the picture's
    // top row goes to buffer row 799 and its last to row 224.
    int dstStride[4] = {-tw * 4, 0, 0, 0};
    sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
    return true;
}

// Works like StepPicture but has no error to return, so damaged sound cannot stop the video.
void VideoDecoder::StepSound(bool& progressed) {
    int r = avcodec_receive_frame(sound, frame);
    if (r == 0) {
        progressed = true;
        HandleSound();
        av_frame_unref(frame);
        return;
    }
    if (r == AVERROR_EOF) {
        soundEnded = progressed = true;
        return;
    }
    // Broken sound packets are skipped: a gap in the sound is better than no picture.
    if (!soundPackets.empty()) {
        AVPacket* p = soundPackets.front();
        // Only a full decoder keeps the packet for another try; after any other result, errors
        // included, it is dropped.
        if (avcodec_send_packet(sound, p) == AVERROR(EAGAIN)) return;
        soundPackets.pop_front();
        av_packet_free(&p);
        progressed = true;
    } else if (demuxEnded && !soundFlushed) {
        avcodec_send_packet(sound, nullptr);
        soundFlushed = progressed = true;
    }
}

void VideoDecoder::HandleSound() {
    if (frame->nb_samples <= 0 || frame->sample_rate <= 0) return;
    // The resampler is kept between frames because it carries samples over from one block to the
    // next. It is rebuilt when the input's rate, format or channel count changes.
    if (!resampler || frame->sample_rate != resamplerRate || frame->format != resamplerFormat ||
        frame->ch_layout.nb_channels != resamplerChannels) {
        swr_free(&resampler);
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        AVChannelLayout in{};
        // Some tracks give a channel count but no arrangement; the usual one for that count is
        // then assumed, such as stereo for 2.
        if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) av_channel_layout_default(&in, frame->ch_layout.nb_channels);
        else av_channel_layout_copy(&in, &frame->ch_layout);
        int r = swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, info.audioFrequency, &in,
                                    AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&in);
        if (r < 0 || swr_init(resampler) < 0) {
            // Left null so that the next frame tries again; the sound of this frame is dropped.
            swr_free(&resampler);
            return;
        }
        resamplerRate = frame->sample_rate;
        resamplerFormat = frame->format;
        resamplerChannels = frame->ch_layout.nb_channels;
    }
    VideoSound s;
    s.frequency = info.audioFrequency;
    s.time = frame->best_effort_timestamp != AV_NOPTS_VALUE ? Seconds(frame->best_effort_timestamp, soundStream)
                                                            : nextSoundTime;
    // An upper bound that includes samples held from earlier calls, so the conversion has room for
    // all of them. Stereo needs two values per sample, and the buffer is cut to the real count
    // afterwards.
    int room = swr_get_out_samples(resampler, frame->nb_samples);
    if (room <= 0) return;
    s.samples.resize(std::size_t(room) * 2);
    std::uint8_t* out[1] = {reinterpret_cast<std::uint8_t*>(s.samples.data())};
    int got = swr_convert(resampler, out, room, const_cast<const std::uint8_t**>(frame->extended_data),
                          frame->nb_samples);
    if (got <= 0) return;
    s.samples.resize(std::size_t(got) * 2);
    // Taken after the final resize and before the block is moved away; it places the next block if
    // that one has no timestamp.
    nextSoundTime = s.end();
    queue.PushSound(std::move(s));
}

// Reads one packet and hands it to the list of its stream. Packets of other streams are dropped
// but count as progress, so the loop reads on without waiting.
bool VideoDecoder::Demux(bool& progressed, std::string& error) {
    int r = av_read_frame(format, packet);
    if (r == AVERROR_EOF) {
        demuxEnded = progressed = true;
        return true;
    }
    // A read broken off by an abort is no error; the loop in Decode sees the abort and ends.
    if (r == AVERROR_EXIT && queue.aborted()) return true;
    if (r < 0)
        return error = "the video file is damaged or cut off after " + Clock(lastPictureEnd) + " (" + AvError(r) + ")",
               false;
    progressed = true;
    std::deque<AVPacket*>* target = nullptr;
    if (packet->stream_index == pictureStream) target = &picturePackets;
    else if (packet->stream_index == soundStream && soundWanted) target = &soundPackets;
    if (!target) {
        av_packet_unref(packet);
        return true;
    }
    // A file whose streams lie far apart loses the oldest held packets rather than growing without end.
    if (target->size() >= MaxPendingPackets) {
        av_packet_free(&target->front());
        target->pop_front();
    }
    // The new packet takes over the data and leaves the shared one blank for the next read. If it
    // cannot be allocated, Run catches the exception and reports it.
    AVPacket* held = av_packet_alloc();
    if (!held) throw std::bad_alloc();
    av_packet_move_ref(held, packet);
    target->push_back(held);
    return true;
}

void VideoDecoder::DropSoundPackets() { FreePackets(soundPackets); }

bool VideoDecoder::Finish(std::string& error) {
    // Both streams can run out without a single usable picture, and then Prepared was never
    // posted.
    if (!prepared) return error = "the video holds no picture that can be decoded", false;
    // The index promised more than the file holds: it was cut off.
    double slack = std::max(0.25, 3 * frameDuration);
    if (info.length > 0 && lastPictureEnd < info.length - slack)
        return error = "the video file is cut off: it stops after " + Clock(lastPictureEnd) + " of " +
                       Clock(info.length),
               false;
    queue.Post({VideoQueue::Report::Kind::Ended, info, {}});
    return true;
}

}  // namespace vestrel
