// MP4 (H.264 + AAC) and WebM (VP9 + Opus) through libavcodec and libavformat. Frames arrive as
// RGBA and are turned into 4:2:0 YUV by libswscale; an odd width or height loses its last column
// or row, which 4:2:0 cannot hold. Sound is gathered into whole codec frames; the last one is
// padded with silence when the codec wants whole frames only.
#include "platform/capture/av_output.h"
#include "platform/capture/clip_encoder.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <vector>

namespace pf {
namespace {

struct Codecs {
    const char* container;
    const char* video;
    const char* audio;
};

// Everything but WebM becomes MP4. Encoders are looked up by name rather than by codec id, so an
// FFmpeg built without one of them makes Open fail instead of quietly using another.
Codecs CodecsOf(ClipFormat f) {
    if (f == ClipFormat::WebM) return {"webm", "libvpx-vp9", "libopus"};
    return {"mp4", "libx264", "aac"};
}

// Settings that keep a phone-sized picture at 60 frames a second within two cores' reach while
// staying close to the screen (the beads' edges and the matcap's highlights survive).
void TuneVideo(AVCodecContext* c, ClipFormat f, bool realtime) {
    if (f == ClipFormat::WebM) {
        av_opt_set(c->priv_data, "deadline", "realtime", 0);
        av_opt_set_int(c->priv_data, "cpu-used", 8, 0);
        av_opt_set_int(c->priv_data, "row-mt", 1, 0);
        av_opt_set_int(c->priv_data, "crf", 30, 0);
        // With a zero bit rate libvpx takes crf as a constant quality target; a non-zero rate
        // would act as a limit on it.
        c->bit_rate = 0;
    } else {
        // Measured on two cores at 1080x2400 (bench/capture_bench): veryfast 29-33 frames a
        // second, ultrafast 82, so a window's clip keeps up at 60 and a headless one is smaller.
        av_opt_set(c->priv_data, "preset", realtime ? "ultrafast" : "veryfast", 0);
        av_opt_set(c->priv_data, "crf", "20", 0);
    }
}

// Pushes pictures and sound through two codec contexts into one container. Open comes first, since
// the adding methods use the contexts it creates, and Finish comes last because it drains the
// encoders and ends the file. A null _a means a clip without sound. The first failure is kept in
// _error, and Finish then reports false.
class AvEncoder final : public ClipEncoder {
public:
    // The FFmpeg free functions accept null, so this also cleans up after an Open that stopped
    // halfway.
    ~AvEncoder() override {
        sws_freeContext(_sws);
        av_frame_free(&_vframe);
        av_frame_free(&_aframe);
        av_packet_free(&_pkt);
        avcodec_free_context(&_v);
        avcodec_free_context(&_a);
    }

    // The container is opened first because the codecs ask it whether it wants global headers, and
    // its header is written only once every stream has been added. A sample rate of zero or less
    // leaves the sound stream out. On false the object is only fit to be destroyed.
    bool Open(const ClipSpec& spec, int fd, std::string& error) {
        _spec = spec;
        const Codecs names = CodecsOf(spec.format);
        if (!_out.Open(names.container, fd, error)) return false;
        _pkt = av_packet_alloc();
        if (!openVideo(names.video, error)) return false;
        if (spec.sampleRate > 0 && !openAudio(names.audio, error)) return false;
        return _out.WriteHeader(error);
    }

    bool AddVideo(const Image& frame, int64_t pts) override {
        // A larger frame passes and is cropped to its top left part, which is how the odd last
        // column or row is dropped; a smaller one would make the scaler read past the pixels.
        if (frame.width < _v->width || frame.height < _v->height) return fail("a frame changed size");
        // The encoder may still hold a reference to the previous picture; this gives the frame a
        // fresh buffer in that case, so the conversion does not overwrite it.
        if (av_frame_make_writable(_vframe) < 0) return fail("out of memory");
        const uint8_t* src[1] = {frame.rgba.data()};
        // The stride follows the incoming frame, not the encoder: a picture 1081 wide is encoded
        // at 1080 but its rows are still 4324 bytes apart.
        const int stride[1] = {frame.width * 4};
        sws_scale(_sws, src, stride, 0, _v->height, _vframe->data, _vframe->linesize);
        _vframe->pts = pts;
        return send(_v, _vstream, _vframe, "the video encoder failed");
    }

    // Input is stereo, so each frame is two floats. Whatever does not fill a codec frame waits in
    // _pending: with a size of 1024, two calls of 700 frames send one block and keep 376 frames.
    bool AddAudio(const float* interleaved, int frames) override {
        if (!_a) return true;
        _pending.insert(_pending.end(), interleaved, interleaved + size_t(frames) * 2);
        // A frame size of zero means the codec takes blocks of any length, so 1024 is just a
        // convenient piece.
        const int size = _a->frame_size > 0 ? _a->frame_size : 1024;
        size_t used = 0;
        while (_pending.size() - used >= size_t(size) * 2) {
            if (!sendAudio(_pending.data() + used, size, size)) return false;
            used += size_t(size) * 2;
        }
        // Erased once after the loop, so the remainder is moved down a single time.
        _pending.erase(_pending.begin(), _pending.begin() + std::ptrdiff_t(used));
        return true;
    }

    // Sends the leftover sound, then a null frame to each encoder so it gives up the packets it
    // has been holding back. After an earlier error these steps are skipped, but the trailer is
    // still attempted.
    bool Finish() override {
        bool ok = _error.empty();
        if (ok && _a && !_pending.empty()) {
            const int have = int(_pending.size() / 2);
            const bool small = _a->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME;
            // With 300 frames left and a codec size of 1024, the block grows to 1024 and resize
            // fills the other 724 with zeros; a codec that accepts a short last frame gets just
            // the 300.
            const int size = small ? have : std::max(have, _a->frame_size);
            _pending.resize(size_t(size) * 2, 0.f);
            ok = sendAudio(_pending.data(), have, size);
            _pending.clear();
        }
        ok = ok && send(_v, _vstream, nullptr, "the video encoder failed");
        if (_a) ok = ok && send(_a, _astream, nullptr, "the sound encoder failed");
        // WriteTrailer stands on the left of the && so that it runs even when ok is already false.
        ok = _out.WriteTrailer() && ok;
        if (!ok && _error.empty()) _error = "the file could not be finished";
        return ok;
    }

    std::string error() const override { return _error; }

private:
    // Keeps only the first reason, as later failures are usually its consequences. Returns false
    // so that callers can return it directly.
    bool fail(const char* why) {
        if (_error.empty()) _error = why;
        return false;
    }

    bool openVideo(const char* name, std::string& error) {
        const AVCodec* codec = avcodec_find_encoder_by_name(name);
        if (!codec) {
            error = std::string("this FFmpeg has no ") + name + " encoder";
            return false;
        }
        _v = avcodec_alloc_context3(codec);
        // Clearing the lowest bit rounds down to even: 1081 becomes 1080, and 1 becomes 0, which
        // the check below refuses.
        _v->width = _spec.width & ~1;
        _v->height = _spec.height & ~1;
        if (_v->width < 2 || _v->height < 2) {
            error = "the picture is too small to encode";
            return false;
        }
        _v->pix_fmt = AV_PIX_FMT_YUV420P;
        _v->time_base = {1, TIME_BASE};
        _v->framerate = {_spec.fps, 1};
        _v->gop_size = _spec.fps * 2;  // a key frame every 2 s keeps seeking quick
        // These tags describe what swscale produces by default, BT.601 coefficients in limited
        // range. Without them a player may assume BT.709 for a large picture and shift the
        // colours.
        _v->colorspace = AVCOL_SPC_SMPTE170M;
        _v->color_primaries = AVCOL_PRI_SMPTE170M;
        _v->color_trc = AVCOL_TRC_SMPTE170M;
        _v->color_range = AVCOL_RANGE_MPEG;
        // Zero lets the codec choose the number of threads.
        _v->thread_count = 0;
        // The flag puts the codec's parameter sets in the container header instead of the stream.
        // It and the tuning options must be set before avcodec_open2, which reads them.
        if (_out.wantsGlobalHeader()) _v->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        TuneVideo(_v, _spec.format, _spec.realtime);
        if (const int r = avcodec_open2(_v, codec, nullptr); r < 0) {
            error = std::string("cannot open the ") + name + " encoder: " + AvError(r);
            return false;
        }
        _vstream = _out.AddStream(_v);
        _vframe = av_frame_alloc();
        _vframe->format = _v->pix_fmt;
        _vframe->width = _v->width;
        _vframe->height = _v->height;
        if (!_vstream || av_frame_get_buffer(_vframe, 0) < 0) {
            error = "out of memory";
            return false;
        }
        // Source and target sizes are equal, so only the pixel format and the chroma resolution
        // change.
        _sws =
            sws_getContext(_v->width, _v->height, AV_PIX_FMT_RGBA, _v->width, _v->height, AV_PIX_FMT_YUV420P,
                           SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
        if (!_sws) {
            error = "cannot convert the pictures to YUV";
            return false;
        }
        return true;
    }

    // Takes the first float format in the codec's list, so a list of S16 then FLT gives FLT and
    // spares a conversion. Without a float entry the first format is returned, which openAudio may
    // still refuse; a codec with no list gets planar float.
    static AVSampleFormat PickSampleFormat(const AVCodec* codec) {
        const AVSampleFormat* f = codec->sample_fmts;
        for (; f && *f != AV_SAMPLE_FMT_NONE; ++f)
            if (*f == AV_SAMPLE_FMT_FLTP || *f == AV_SAMPLE_FMT_FLT) return *f;
        return codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
    }

    bool openAudio(const char* name, std::string& error) {
        const AVCodec* codec = avcodec_find_encoder_by_name(name);
        if (!codec) {
            error = std::string("this FFmpeg has no ") + name + " encoder";
            return false;
        }
        _a = avcodec_alloc_context3(codec);
        _a->sample_fmt = PickSampleFormat(codec);
        _a->sample_rate = _spec.sampleRate;
        av_channel_layout_default(&_a->ch_layout, 2);
        _a->bit_rate = 160000;
        // One tick per sample, so sendAudio can use its running sample count as the timestamp.
        _a->time_base = {1, _spec.sampleRate};
        if (_out.wantsGlobalHeader()) _a->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        // These are the three layouts that sendAudio can fill; a new one needs a branch there as
        // well.
        if (_a->sample_fmt != AV_SAMPLE_FMT_FLTP && _a->sample_fmt != AV_SAMPLE_FMT_FLT &&
            _a->sample_fmt != AV_SAMPLE_FMT_S16) {
            error = std::string("the ") + name + " encoder takes no float or 16-bit samples";
            return false;
        }
        if (const int r = avcodec_open2(_a, codec, nullptr); r < 0) {
            error = std::string("cannot open the ") + name + " encoder: " + AvError(r);
            return false;
        }
        _astream = _out.AddStream(_a);
        _aframe = av_frame_alloc();
        if (!_astream || !_aframe) {
            error = "out of memory";
            return false;
        }
        return true;
    }

    // `frames` samples of which the first `real` are sound (the rest is padding).
    bool sendAudio(const float* in, int real, int frames) {
        // Unref drops the buffer and resets the fields, so the format, rate and layout are set
        // again each time. The encoder can keep its own reference to the old block while this one
        // is filled.
        av_frame_unref(_aframe);
        _aframe->format = _a->sample_fmt;
        _aframe->sample_rate = _a->sample_rate;
        av_channel_layout_copy(&_aframe->ch_layout, &_a->ch_layout);
        _aframe->nb_samples = frames;
        if (av_frame_get_buffer(_aframe, 0) < 0) return fail("out of memory");
        // Planar float keeps each channel in its own plane, so the interleaved pairs are split;
        // the other two formats stay interleaved in data[0].
        if (_a->sample_fmt == AV_SAMPLE_FMT_FLTP) {
            auto* l = reinterpret_cast<float*>(_aframe->data[0]);
            auto* r = reinterpret_cast<float*>(_aframe->data[1]);
            for (int i = 0; i < frames; ++i) {
                l[i] = in[2 * i];
                r[i] = in[2 * i + 1];
            }
        } else if (_a->sample_fmt == AV_SAMPLE_FMT_FLT) {
            std::copy(in, in + size_t(frames) * 2, reinterpret_cast<float*>(_aframe->data[0]));
        } else {
            auto* out = reinterpret_cast<int16_t*>(_aframe->data[0]);
            // Clamping first keeps the value within int16_t: 1.5 becomes 32767 rather than
            // overflowing.
            for (int i = 0; i < frames * 2; ++i) out[i] = int16_t(std::clamp(in[i], -1.f, 1.f) * 32767.f);
        }
        _aframe->pts = _samples;
        // Advances by the real sound only, so padding is not counted: full blocks of 1024 start at
        // 0, 1024, 2048.
        _samples += real;
        return send(_a, _astream, _aframe, "the sound encoder failed");
    }

    // Hands over one frame, then drains the finished packets into the file at once. A null frame
    // starts the flush, and AVERROR_EOF is accepted there because it means the encoder was already
    // flushing.
    bool send(AVCodecContext* c, AVStream* s, AVFrame* f, const char* why) {
        const int r = avcodec_send_frame(c, f);
        if (r < 0 && !(f == nullptr && r == AVERROR_EOF)) return fail(why);
        if (!_out.Drain(c, s, _pkt)) return fail("the file could not be written");
        return true;
    }

    ClipSpec _spec;
    AvOutput _out;
    AVCodecContext* _v = nullptr;
    AVCodecContext* _a = nullptr;
    AVStream* _vstream = nullptr;
    AVStream* _astream = nullptr;
    AVFrame* _vframe = nullptr;
    AVFrame* _aframe = nullptr;
    AVPacket* _pkt = nullptr;
    SwsContext* _sws = nullptr;
    // Interleaved stereo samples not yet sent; after a successful AddAudio, less than one block.
    std::vector<float> _pending;
    int64_t _samples = 0;
    std::string _error;
};

}  // namespace

std::unique_ptr<ClipEncoder> CreateAvEncoder(const ClipSpec& spec, int fd, std::string& error) {
    auto enc = std::make_unique<AvEncoder>();
    // On failure the unique_ptr destroys the partly opened encoder, and the reason is left in the
    // caller's error string.
    if (!enc->Open(spec, fd, error)) return nullptr;
    return enc;
}

}  // namespace pf
