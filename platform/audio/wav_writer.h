#pragma once
// WavWriter: streams stereo float frames into a 16-bit PCM WAV file (libsndfile). The file is
// complete (header patched) after Close or destruction. Main thread only.
#include <cstdint>
#include <string>

struct sf_private_tag;

namespace pf {

class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    bool Open(const std::string& path, int sampleRate, int channels = 2);
    void Write(const float* frames, int64_t count);
    void Close();
    bool isOpen() const { return _file != nullptr; }
    int64_t framesWritten() const { return _written; }

private:
    sf_private_tag* _file = nullptr;
    int64_t _written = 0;
};

}  // namespace pf
