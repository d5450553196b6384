#pragma once
// WavWriter: streams stereo float frames into a 16-bit PCM WAV file (libsndfile). The file is
// complete (header patched) after Close or destruction; until then it is a temporary next to it
// (the project's atomic file: the target must be a regular file or missing). Main thread only.
#include <cstdint>
#include <string>

#include "platform/storage/file_io.h"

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
    // False when nothing was open or the file could not be put in place.
    bool Close();
    bool isOpen() const { return _file != nullptr; }
    int64_t framesWritten() const { return _written; }

private:
    sf_private_tag* _file = nullptr;
    AtomicFile _out;
    int64_t _written = 0;
};

}  // namespace pf
