#include "platform/audio/wav_writer.h"

#include <sndfile.h>

namespace pf {

WavWriter::~WavWriter() {
    Close();
}

bool WavWriter::Open(const std::string& path, int sampleRate, int channels) {
    Close();
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    // Streamed into a fresh temporary that replaces the target on Close: a link or device at the
    // target is never written through, and a half-written recording never carries its name.
    if (!_out.Open(path, 0644)) return false;
    _file = sf_open_fd(_out.fd(), SFM_WRITE, &info, /*close_desc=*/SF_FALSE);
    if (!_file) {
        _out.Abandon();
        return false;
    }
    // Float input is clipped, not wrapped, should anything reach full scale.
    sf_command(_file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    _written = 0;
    return true;
}

void WavWriter::Write(const float* frames, int64_t count) {
    if (!_file || count <= 0) return;
    _written += sf_writef_float(_file, frames, count);
}

bool WavWriter::Close() {
    if (!_file) return false;
    sf_close(_file);
    _file = nullptr;
    return _out.Commit();
}

}  // namespace pf
