/*
 * Connects a libavformat muxer to a plain file descriptor through custom write and seek callbacks.
 * The order is Open, AddStream for an opened encoder, WriteHeader, Drain as the encoder is fed,
 * then WriteTrailer. Packets pass through the interleaver into a 64 KiB buffer, which WritePacket
 * empties into the descriptor. Closing the descriptor is left to the caller.
 */
#include "platform/capture/av_output.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include <cerrno>

#include <unistd.h>

namespace pf {
namespace {

constexpr int IO_BUFFER = 1 << 16;

int WritePacket(void* opaque, uint8_t* buf, int size) {
    const int fd = *static_cast<int*>(opaque);
    int done = 0;
    // A write may take only part of the buffer, so the loop goes on from there; one interrupted by
    // a signal is retried.
    while (done < size) {
        const ssize_t n = ::write(fd, buf + done, size_t(size - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return AVERROR(errno ? errno : EIO);
        done += int(n);
    }
    return size;
}

int64_t Seek(void* opaque, int64_t offset, int whence) {
    const int fd = *static_cast<int*>(opaque);
    // This asks for the size, not a move, so the position is put back after looking at the end.
    if (whence == AVSEEK_SIZE) {
        const off_t here = ::lseek(fd, 0, SEEK_CUR);
        const off_t end = ::lseek(fd, 0, SEEK_END);
        ::lseek(fd, here, SEEK_SET);
        return end;
    }
    const off_t r = ::lseek(fd, off_t(offset), whence & ~AVSEEK_FORCE);
    return r < 0 ? AVERROR(errno) : int64_t(r);
}

}  // namespace

std::string AvError(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

AvOutput::~AvOutput() {
    if (_fmt) avformat_free_context(_fmt);
    if (_io) {
        // Freed through the context because libavformat may have swapped the buffer for another,
        // and avio_context_free leaves it alone.
        av_freep(&_io->buffer);
        int* fd = static_cast<int*>(_io->opaque);
        delete fd;
        avio_context_free(&_io);
    }
}

bool AvOutput::Open(const char* shortName, int fd, std::string& error) {
    // The codecs' own progress and summary lines would flood the terminal; failures come back
    // through the return values.
    av_log_set_level(AV_LOG_ERROR);
    const AVOutputFormat* of = av_guess_format(shortName, nullptr, nullptr);
    if (!of || avformat_alloc_output_context2(&_fmt, of, nullptr, nullptr) < 0 || !_fmt) {
        error = std::string("this FFmpeg cannot write ") + shortName;
        return false;
    }
    auto* buffer = static_cast<unsigned char*>(av_malloc(IO_BUFFER));
    _io = avio_alloc_context(buffer, IO_BUFFER, 1, new int(fd), nullptr, &WritePacket, &Seek);
    if (!_io) {
        av_free(buffer);
        error = "out of memory";
        return false;
    }
    _io->seekable = AVIO_SEEKABLE_NORMAL;
    _fmt->pb = _io;
    _fmt->flags |= AVFMT_FLAG_CUSTOM_IO;
    return true;
}

bool AvOutput::wantsGlobalHeader() const {
    return _fmt && (_fmt->oformat->flags & AVFMT_GLOBALHEADER);
}

AVStream* AvOutput::AddStream(const AVCodecContext* codec) {
    AVStream* s = avformat_new_stream(_fmt, nullptr);
    if (!s) return nullptr;
    if (avcodec_parameters_from_context(s->codecpar, codec) < 0) return nullptr;
    s->time_base = codec->time_base;
    return s;
}

bool AvOutput::WriteHeader(std::string& error) {
    const int r = avformat_write_header(_fmt, nullptr);
    if (r < 0) {
        error = "cannot start the file: " + AvError(r);
        return false;
    }
    _headerWritten = true;
    return true;
}

bool AvOutput::Drain(AVCodecContext* codec, AVStream* stream, AVPacket* pkt) {
    for (;;) {
        const int r = avcodec_receive_packet(codec, pkt);
        // EAGAIN means the encoder wants more input, EOF that it is fully flushed; neither is an
        // error.
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
        if (r < 0) return false;
        // Writing the header may change the stream's time base, so it is read here: 30000 at
        // 1/60000 becomes 500 at 1/1000.
        av_packet_rescale_ts(pkt, codec->time_base, stream->time_base);
        pkt->stream_index = stream->index;
        if (av_interleaved_write_frame(_fmt, pkt) < 0) return false;
    }
}

bool AvOutput::WriteTrailer() {
    if (!_headerWritten) return false;
    const bool ok = av_write_trailer(_fmt) == 0;
    // Pushes out what is still buffered, so that a failed last write shows in the error field
    // below.
    avio_flush(_io);
    return ok && _io->error == 0;
}

}  // namespace pf
