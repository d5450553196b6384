#pragma once
// SdlAudioOut: an SDL2 audio device that pulls stereo float frames from a mix core in SDL's
// callback thread. The callback takes no lock and allocates nothing; when a capture ring is set it
// also copies what it produced there (frames that do not fit are counted and dropped).
// An underrun is a callback that arrives so late that the device must have run dry: the gap since
// the previous one exceeds two buffers plus a small allowance for scheduling jitter.
// Open/Close on the main thread.
#include "platform/audio/spsc_queue.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace pf {

class AudioMixCore;

class SdlAudioOut {
public:
    ~SdlAudioOut();
    bool Open(AudioMixCore* core, int sampleRate, int bufferFrames, std::string& error);
    void Close();
    void SetCapture(SpscQueue<float>* ring) { _capture.store(ring, std::memory_order_release); }
    // Stops the copying and returns once no callback is still pushing into the old ring, so every
    // frame the core has rendered so far is in the ring (or counted as dropped).
    void DetachCapture();
    // Holds the device (nothing is mixed or heard) or lets it go on; main thread.
    void SetSuspended(bool suspended);

    int underruns() const { return _underruns.load(std::memory_order_relaxed); }
    int captureDropped() const { return _captureDropped.load(std::memory_order_relaxed); }

private:
    static void Callback(void* self, uint8_t* stream, int len);
    void fill(float* out, int frames);

    uint32_t _device = 0;
    bool _ownsSubsystem = false;
    AudioMixCore* _core = nullptr;
    int _rate = 48000;
    int64_t _lastNs = 0;
    int _calls = 0;
    bool _suspended = false;
    std::atomic<SpscQueue<float>*> _capture{nullptr};
    std::atomic<int> _underruns{0};
    std::atomic<int> _captureDropped{0};
};

}  // namespace pf
