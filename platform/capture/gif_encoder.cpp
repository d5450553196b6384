// GIF with one palette made for the whole clip: while recording, every kept frame adds to
// libavfilter's colour statistics (palettegen) and is kept in memory, deflated; at the end the
// palette is made and each frame is mapped onto it with ordered dithering (paletteuse), which
// hides banding in the soft matcap shading while keeping the file small (ordered patterns
// compress far better than error diffusion, and only the changed rectangle of a frame is stored).
// GIF counts time in hundredths of a second, so frames are kept at 20 a second (5 each); 128
// colours and that rate keep a busy phone-sized clip to a few megabytes a second.
#include "platform/capture/av_output.h"
#include "platform/capture/clip_encoder.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
}

#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

namespace pf {
namespace {

constexpr int GIF_FPS = 20;
constexpr int CENTISECONDS_PER_FRAME = 100 / GIF_FPS;

struct Graph {
    AVFilterGraph* graph = nullptr;
    AVFilterContext* frames = nullptr;   // RGBA frames in
    AVFilterContext* palette = nullptr;  // the palette in (paletteuse only)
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
        if (!_stats.frames ||
            !Build(_stats, "[in]palettegen=stats_mode=full:max_colors=128[out]", {{"in", _stats.frames}})) {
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
        if (!pushRgba(_stats.frames, img.rgba.data(), int64_t(_kept.size()) * CENTISECONDS_PER_FRAME))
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
            if (!pushRgba(_map.frames, rgba.data(), int64_t(i) * CENTISECONDS_PER_FRAME) || !drainMapped())
                return fail("the GIF frames could not be written");
        }
        if (av_buffersrc_add_frame(_map.frames, nullptr) < 0 || !drainMapped())
            return fail("the GIF could not end");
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
        _map.graph = avfilter_graph_alloc();
        _map.frames = MakeSource(_map, "in", _spec.width, _spec.height, AV_PIX_FMT_RGBA);
        _map.palette =
            MakeSource(_map, "pal", _palette->width, _palette->height, AVPixelFormat(_palette->format));
        if (!_map.frames || !_map.palette ||
            !Build(_map, "[in][pal]paletteuse=dither=bayer:bayer_scale=4:diff_mode=rectangle[out]",
                   {{"in", _map.frames}, {"pal", _map.palette}}))
            return fail("this FFmpeg cannot map frames onto a palette");
        _palette->pts = 0;
        if (av_buffersrc_add_frame(_map.palette, _palette) < 0 ||
            av_buffersrc_add_frame(_map.palette, nullptr) < 0)
            return fail("the GIF palette could not be used");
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

    bool drainMapped() {
        for (;;) {
            av_frame_unref(_frame);
            const int r = av_buffersink_get_frame(_map.sink, _frame);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
            if (r < 0) return false;
            if (avcodec_send_frame(_codec, _frame) < 0 || !_out.Drain(_codec, _stream, _pkt)) return false;
        }
    }

    ClipSpec _spec;
    int _fd = -1;
    Graph _stats, _map;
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
