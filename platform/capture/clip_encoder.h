#pragma once
// ClipEncoder: what the video recorder's worker thread hands frames and sound to. One encoder
// per file; it writes through a file descriptor the recorder opened (a temporary that becomes
// the target only when the whole clip is written). Used by one thread at a time.
#include "platform/gfx/image.h"

#include <cstdint>
#include <memory>
#include <string>

namespace pf {

enum class ClipFormat { None, Mp4, WebM, Gif };

// The format a file name asks for (".mp4", ".webm", ".gif", any case); None for anything else.
ClipFormat ClipFormatOf(const std::string& path);

struct ClipSpec {
    ClipFormat format = ClipFormat::Mp4;
    int width = 0, height = 0;  // pixels of every frame
    int fps = 60;               // the nominal frame rate (frames carry their own times)
    int sampleRate = 48000;     // 0: no sound track
    bool realtime = false;      // frames come as they are seen: trade size for encoding speed
};

class ClipEncoder {
public:
    // Frame times are counted in units of 1/TIME_BASE seconds, strictly increasing.
    static constexpr int TIME_BASE = 60000;

    virtual ~ClipEncoder() = default;
    // A frame, top row first, RGBA.
    virtual bool AddVideo(const Image& frame, int64_t pts) = 0;
    // Interleaved stereo float samples that follow the ones before without a gap.
    virtual bool AddAudio(const float* interleaved, int frames) = 0;
    // Flushes the codecs and writes the container's trailer; false when any of it failed.
    virtual bool Finish() = 0;
    virtual std::string error() const = 0;
};

// nullptr with the reason in `error` when the codecs or the container cannot be set up.
std::unique_ptr<ClipEncoder> CreateAvEncoder(const ClipSpec& spec, int fd, std::string& error);
std::unique_ptr<ClipEncoder> CreateGifEncoder(const ClipSpec& spec, int fd, std::string& error);

}  // namespace pf
