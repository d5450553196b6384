/*
 * ProbeClip reads codec names, size and durations from a container's streams, then decodes the
 * whole video stream, counting its frames and converting just the wanted one to RGBA. Psnr and
 * LumaPsnr score one image against another, higher meaning closer. No state is kept between calls:
 * a file that cannot be opened leaves `opened` false, and images that are empty or differ in size
 * score 0.
 */
#pragma once
// Reads a written clip back through libavformat/libavcodec, as a player would: its streams, its
// length and one decoded frame (RGBA, top row first). Header-only; link libav where used.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "platform/gfx/image.h"

#include <cmath>
#include <string>

namespace cliptest {

struct ClipInfo {
    bool opened = false;
    std::string videoCodec, audioCodec;
    int width = 0, height = 0;
    int videoFrames = 0;   // decoded
    double seconds = 0.0;  // the container's duration
    double audioSeconds = 0.0;
    pf::Image frame;  // the decoded frame `wanted`
};

// `wanted` counts from 0 in the order the decoder hands frames out. Past the last frame, `frame`
// stays default-constructed while videoFrames still holds the full count.
inline ClipInfo ProbeClip(const std::string& path, int wanted = 0) {
    ClipInfo info;
    AVFormatContext* fmt = nullptr;
    if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) < 0) return info;
    avformat_find_stream_info(fmt, nullptr);
    info.opened = true;
    // The duration is in AV_TIME_BASE units, so 2500000 becomes 2.5 s; an unknown one is negative
    // and reads as 0.
    info.seconds = fmt->duration > 0 ? double(fmt->duration) / AV_TIME_BASE : 0.0;
    int vi = -1;
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        const AVCodecParameters* p = fmt->streams[i]->codecpar;
        if (p->codec_type == AVMEDIA_TYPE_VIDEO && vi < 0) {
            vi = int(i);
            info.videoCodec = avcodec_get_name(p->codec_id);
            info.width = p->width;
            info.height = p->height;
        } else if (p->codec_type == AVMEDIA_TYPE_AUDIO) {
            info.audioCodec = avcodec_get_name(p->codec_id);
            const AVStream* s = fmt->streams[i];
            // Stream durations count ticks of the stream's own time base: 96000 ticks of 1/48000 s
            // make 2 s.
            if (s->duration > 0) info.audioSeconds = double(s->duration) * av_q2d(s->time_base);
        }
    }
    if (vi >= 0) {
        const AVCodecParameters* p = fmt->streams[vi]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(p->codec_id);
        AVCodecContext* dec = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(dec, p);
        avcodec_open2(dec, codec, nullptr);
        AVPacket* pkt = av_packet_alloc();
        AVFrame* f = av_frame_alloc();
        auto take = [&] {
            while (avcodec_receive_frame(dec, f) == 0) {
                if (info.videoFrames++ != wanted) continue;
                info.frame = pf::Image::Filled(f->width, f->height, 0, 0, 0);
                SwsContext* sws =
                    sws_getContext(f->width, f->height, AVPixelFormat(f->format), f->width, f->height,
                                   AV_PIX_FMT_RGBA, SWS_BICUBIC, nullptr, nullptr, nullptr);
                uint8_t* dst[1] = {info.frame.rgba.data()};
                const int stride[1] = {f->width * 4};
                sws_scale(sws, f->data, f->linesize, 0, f->height, dst, stride);
                sws_freeContext(sws);
            }
        };
        while (av_read_frame(fmt, pkt) >= 0) {
            if (pkt->stream_index == vi) avcodec_send_packet(dec, pkt);
            // The decoder keeps its own reference to the data it accepted, so the packet can be
            // released before the frames are taken.
            av_packet_unref(pkt);
            take();
        }
        // A null packet tells the decoder that the input is over; without it, frames held back for
        // reordering would be missing from the count.
        avcodec_send_packet(dec, nullptr);
        take();
        av_frame_free(&f);
        av_packet_free(&pkt);
        avcodec_free_context(&dec);
    }
    avformat_close_input(&fmt);
    return info;
}

// Peak signal-to-noise ratio of the colour channels (alpha left out), in dB; 99 when equal.
inline double Psnr(const pf::Image& a, const pf::Image& b) {
    if (a.width != b.width || a.height != b.height || a.empty()) return 0.0;
    double sum = 0.0;
    for (size_t i = 0; i < a.rgba.size(); ++i) {
        if (i % 4 == 3) continue;
        const double d = double(a.rgba[i]) - double(b.rgba[i]);
        sum += d * d;
    }
    // Three of every four bytes were summed, hence 0.75. With each colour byte off by 1, mse is 1
    // and the result about 48.1 dB.
    const double mse = sum / (double(a.rgba.size()) * 0.75);
    return mse <= 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// The same over BT.601 luma, the plane a 4:2:0 codec keeps whole: its own error, without the
// halved colour resolution that every 4:2:0 file has.
inline double LumaPsnr(const pf::Image& a, const pf::Image& b) {
    if (a.width != b.width || a.height != b.height || a.empty()) return 0.0;
    double sum = 0.0;
    for (size_t i = 0; i + 3 < a.rgba.size(); i += 4) {
        // The weights add up to 1, so luma keeps the 0 to 255 range and the same peak. Blue alone
        // off by 10 shifts it by 1.14: about 47 dB here, 32.9 in Psnr.
        auto luma = [](const uint8_t* p) { return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]; };
        const double d = luma(&a.rgba[i]) - luma(&b.rgba[i]);
        sum += d * d;
    }
    const double mse = sum / double(a.rgba.size() / 4);
    return mse <= 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace cliptest
