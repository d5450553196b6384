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
    _file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!_file) return false;
    // Float input is clipped, not wrapped, should anything reach full scale.
    sf_command(_file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    _written = 0;
    return true;
}

void WavWriter::Write(const float* frames, int64_t count) {
    if (!_file || count <= 0) return;
    _written += sf_writef_float(_file, frames, count);
}

void WavWriter::Close() {
    if (_file) sf_close(_file);
    _file = nullptr;
}

}  // namespace pf
