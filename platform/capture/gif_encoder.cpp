// GIF with one palette made for the whole clip: while recording, every kept frame adds to
// libavfilter's colour statistics (palettegen) and is kept in memory, deflated; at the end the
// palette is made and GifQuantiser maps each frame onto it (ordered dithering, and pixels that
// barely changed keep what the frame before showed, which the encoder then writes as transparent
// inside the one rectangle that changed). A busy phone-sized clip stays near 1.5 MB a second.
// GIF counts time in hundredths of a second; 15 frames a second are smooth enough for sloshing
// and a quarter cheaper than 20.
#include "platform/capture/av_output.h"
#include "platform/capture/clip_encoder.h"
#include "platform/capture/gif_quantiser.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
}

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace pf {
namespace {

constexpr int GIF_FPS = 15;
// Up to 48 entries, one kept for transparency: a look's few hues need no more, and fewer colours
// leave the LZW fewer patterns to learn.
constexpr const char* PALETTE = "[in]palettegen=stats_mode=full:max_colors=48[out]";
// How far a pixel's colour may drift (0-255 a channel) before the GIF redraws it: the shading's
// slow changes stay put, beads and sparkles (far brighter or darker) are always redrawn. A clip
// that grows faster than BYTES_PER_SECOND gets a larger tolerance for the frames that follow (and
// a smaller one back once it is under), so a busy look stays shareable at some cost in detail.
constexpr int TOLERANCE = 24, MAX_TOLERANCE = 72, TOLERANCE_STEP = 4;
constexpr int64_t BYTES_PER_SECOND = 1'500'000;
// GIF counts hundredths of a second; a rate that does not divide 100 alternates its delays.
int64_t Centiseconds(size_t frame) {
    return (int64_t(frame) * 100 + GIF_FPS / 2) / GIF_FPS;
}

struct Graph {
    AVFilterGraph* graph = nullptr;
    AVFilterContext* frames = nullptr;  // RGBA frames in
    AVFilterContext* sink = nullptr;
    ~Graph() { avfilter_graph_free(&graph); }
};

AVFilterContext* MakeSource(Graph& g, const char* name, int w, int h, AVPixelFormat fmt) {
    const std::string args = "video_size=" + std::to_string(w) + "x" + std::to_string(h) +
                             ":pix_fmt=" + std::to_string(int(fmt)) + ":time_base=1/100:pixel_aspect=1/1";
    AVFilterContext* c = nullptr;
    if (avfilter_graph_create_filter(&c, avfilter_get_by_name("buffer"), name, args.c_str(), nullptr,
                                     g.graph) < 0)
        return nullptr;
    return c;
}

// `chain` joins the inputs named in `ins` (in order: "in", then "pal") to the sink.
bool Build(Graph& g, const char* chain, std::vector<std::pair<const char*, AVFilterContext*>> ins) {
    if (avfilter_graph_create_filter(&g.sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                     g.graph) < 0)
        return false;
    AVFilterInOut* outputs = nullptr;  // the sources' free pads, as the parser names them
    for (auto it = ins.rbegin(); it != ins.rend(); ++it) {
        AVFilterInOut* o = avfilter_inout_alloc();
        o->name = av_strdup(it->first);
        o->filter_ctx = it->second;
        o->pad_idx = 0;
        o->next = outputs;
        outputs = o;
    }
    AVFilterInOut* inputs = avfilter_inout_alloc();
    inputs->name = av_strdup("out");
    inputs->filter_ctx = g.sink;
    inputs->pad_idx = 0;
    inputs->next = nullptr;
    const bool ok = avfilter_graph_parse_ptr(g.graph, chain, &inputs, &outputs, nullptr) >= 0 &&
                    avfilter_graph_config(g.graph, nullptr) >= 0;
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    return ok;
}

class GifEncoder final : public ClipEncoder {
public:
    ~GifEncoder() override {
        av_frame_free(&_palette);
        av_frame_free(&_frame);
        av_packet_free(&_pkt);
        avcodec_free_context(&_codec);
    }

    bool Open(const ClipSpec& spec, int fd, std::string& error) {
        _spec = spec;
        _fd = fd;
        av_log_set_level(AV_LOG_ERROR);
        _stats.graph = avfilter_graph_alloc();
        _stats.frames = MakeSource(_stats, "in", spec.width, spec.height, AV_PIX_FMT_RGBA);
        if (!_stats.frames || !Build(_stats, PALETTE, {{"in", _stats.frames}})) {
            error = "this FFmpeg cannot make GIF palettes";
            return false;
        }
        _frame = av_frame_alloc();
        _pkt = av_packet_alloc();
        return _frame && _pkt;
    }

    bool AddVideo(const Image& img, int64_t pts) override {
        if (pts < _nextPts) return true;  // between two GIF frames
        if (img.width != _spec.width || img.height != _spec.height) return fail("a frame changed size");
        _nextPts = (int64_t(_kept.size()) + 1) * TIME_BASE / GIF_FPS;
        if (!pushRgba(_stats.frames, img.rgba.data(), Centiseconds(_kept.size())))
            return fail("the GIF palette could not take a frame");
        uLongf size = compressBound(uLong(img.rgba.size()));
        std::vector<uint8_t> packed(size);
        if (compress2(packed.data(), &size, img.rgba.data(), uLong(img.rgba.size()), 1) != Z_OK)
            return fail("out of memory");
        packed.resize(size);
        _kept.push_back(std::move(packed));
        return drainStats();
    }

    bool AddAudio(const float*, int) override { return true; }  // GIF has no sound

    bool Finish() override {
        if (!_error.empty()) return false;
        if (_kept.empty()) return fail("no frames were recorded");
        if (av_buffersrc_add_frame(_stats.frames, nullptr) < 0 || !drainStats() || !_palette)
            return fail("the GIF palette could not be made");
        if (!openOutput()) return false;
        std::vector<uint8_t> rgba(size_t(_spec.width) * _spec.height * 4);
        for (size_t i = 0; i < _kept.size(); ++i) {
            uLongf size = uLongf(rgba.size());
            if (uncompress(rgba.data(), &size, _kept[i].data(), uLong(_kept[i].size())) != Z_OK)
                return fail("a kept frame was damaged");
            std::vector<uint8_t>().swap(_kept[i]);
            if (!writeMapped(rgba.data(), Centiseconds(i)))
                return fail("the GIF frames could not be written");
        }
        if (avcodec_send_frame(_codec, nullptr) < 0 || !_out.Drain(_codec, _stream, _pkt))
            return fail("the GIF could not end");
        if (!_out.WriteTrailer()) return fail("the GIF could not be written");
        return true;
    }

    std::string error() const override { return _error; }

private:
    bool fail(const char* why) {
        if (_error.empty()) _error = why;
        return false;
    }

    bool pushRgba(AVFilterContext* src, const uint8_t* rgba, int64_t pts) {
        av_frame_unref(_frame);
        _frame->format = AV_PIX_FMT_RGBA;
        _frame->width = _spec.width;
        _frame->height = _spec.height;
        if (av_frame_get_buffer(_frame, 0) < 0) return false;
        av_image_copy_plane(_frame->data[0], _frame->linesize[0], rgba, _spec.width * 4, _spec.width * 4,
                            _spec.height);
        _frame->pts = pts;
        return av_buffersrc_add_frame(src, _frame) >= 0;
    }

    bool drainStats() {
        for (;;) {
            AVFrame* f = av_frame_alloc();
            const int r = av_buffersink_get_frame(_stats.sink, f);
            if (r < 0) {
                av_frame_free(&f);
                return r == AVERROR(EAGAIN) || r == AVERROR_EOF;
            }
            av_frame_free(&_palette);
            _palette = f;
        }
    }

    bool openOutput() {
        std::string why;
        uint32_t argb[256] = {};
        for (int i = 0; i < 256; ++i)  // palettegen's 16x16 picture, one entry a pixel
            std::memcpy(&argb[i], _palette->data[0] + (i / 16) * _palette->linesize[0] + (i % 16) * 4, 4);
        _quantiser = std::make_unique<GifQuantiser>(argb, 256, TOLERANCE);
        std::memcpy(_argb, argb, sizeof argb);
        const AVCodec* gif = avcodec_find_encoder(AV_CODEC_ID_GIF);
        if (!gif || !_out.Open("gif", _fd, why)) return fail("this FFmpeg cannot write GIF");
        _codec = avcodec_alloc_context3(gif);
        _codec->width = _spec.width;
        _codec->height = _spec.height;
        _codec->pix_fmt = AV_PIX_FMT_PAL8;
        _codec->time_base = {1, 100};
        _codec->framerate = {GIF_FPS, 1};
        if (avcodec_open2(_codec, gif, nullptr) < 0 || !(_stream = _out.AddStream(_codec)) ||
            !_out.WriteHeader(why))
            return fail("the GIF could not be started");
        return true;
    }

    bool writeMapped(const uint8_t* rgba, int64_t pts) {
        av_frame_unref(_frame);
        _frame->format = AV_PIX_FMT_PAL8;
        _frame->width = _spec.width;
        _frame->height = _spec.height;
        if (av_frame_get_buffer(_frame, 0) < 0) return false;
        _quantiser->Map(rgba, _spec.width, _spec.height, _frame->data[0], _frame->linesize[0]);
        std::memcpy(_frame->data[1], _argb, sizeof _argb);
        _frame->pts = pts;
        if (avcodec_send_frame(_codec, _frame) < 0 || !_out.Drain(_codec, _stream, _pkt)) return false;
        followBudget(pts);
        return true;
    }

    void followBudget(int64_t pts) {
        const int64_t written = avio_tell(_out.ctx()->pb);
        const int64_t budget = BYTES_PER_SECOND * (pts + 100 / GIF_FPS) / 100;
        int t = _quantiser->tolerance();
        if (written > budget)
            t = std::min(MAX_TOLERANCE, t + TOLERANCE_STEP);
        else if (written < budget * 9 / 10)
            t = std::max(TOLERANCE, t - TOLERANCE_STEP);
        _quantiser->SetTolerance(t);
    }

    ClipSpec _spec;
    int _fd = -1;
    Graph _stats;
    std::unique_ptr<GifQuantiser> _quantiser;
    uint32_t _argb[256] = {};
    AVFrame* _frame = nullptr;
    AVFrame* _palette = nullptr;
    AVPacket* _pkt = nullptr;
    AVCodecContext* _codec = nullptr;
    AVStream* _stream = nullptr;
    AvOutput _out;
    std::vector<std::vector<uint8_t>> _kept;
    int64_t _nextPts = 0;
    std::string _error;
};

}  // namespace

std::unique_ptr<ClipEncoder> CreateGifEncoder(const ClipSpec& spec, int fd, std::string& error) {
    auto enc = std::make_unique<GifEncoder>();
    if (!enc->Open(spec, fd, error)) return nullptr;
    return enc;
}

}  // namespace pf
