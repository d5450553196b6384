#pragma once
// AvOutput: a libavformat container writing into an open file descriptor (seekable, so MP4 can
// go back for its index). Shared by the video and the GIF encoders; one thread at a time.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <string>

namespace pf {

class AvOutput {
public:
    ~AvOutput();
    // `shortName`: "mp4", "webm", "gif".
    bool Open(const char* shortName, int fd, std::string& error);
    AVFormatContext* ctx() { return _fmt; }
    // A stream for an opened encoder; its time base is the encoder's.
    AVStream* AddStream(const AVCodecContext* codec);
    bool WriteHeader(std::string& error);
    // Every packet the encoder has ready, rescaled to the stream; false on a write error.
    bool Drain(AVCodecContext* codec, AVStream* stream, AVPacket* pkt);
    bool WriteTrailer();
    bool wantsGlobalHeader() const;

private:
    AVFormatContext* _fmt = nullptr;
    AVIOContext* _io = nullptr;
    bool _headerWritten = false;
};

std::string AvError(int code);

}  // namespace pf
