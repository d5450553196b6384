#include "platform/audio/sdl_audio_out.h"

#include "platform/audio/audio_mix_core.h"

#include <SDL.h>

#include <chrono>

namespace pf {

namespace {

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Devices often ask for a few buffers back to back while starting; those gaps say nothing.
constexpr int WARM_UP_CALLS = 8;
constexpr int64_t JITTER_NS = 10'000'000;

}  // namespace

SdlAudioOut::~SdlAudioOut() {
    Close();
}

bool SdlAudioOut::Open(AudioMixCore* core, int sampleRate, int bufferFrames, std::string& error) {
    Close();
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = SDL_GetError();
            return false;
        }
        // Remembered so that Close quits the subsystem only when this object started it.
        _ownsSubsystem = true;
    }
    _core = core;
    _rate = sampleRate;
    SDL_AudioSpec want{}, have{};
    want.freq = sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = Uint16(bufferFrames);
    want.callback = &SdlAudioOut::Callback;
    want.userdata = this;
    // The last 0 allows no format changes: SDL converts for the hardware itself, so fill can rely
    // on stereo floats at the requested rate.
    _device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (_device == 0) {
        error = SDL_GetError();
        Close();
        return false;
    }
    // SDL opens devices paused; callbacks begin from here.
    SDL_PauseAudioDevice(_device, 0);
    return true;
}

void SdlAudioOut::Close() {
    if (_device != 0) SDL_CloseAudioDevice(_device);  // waits for a running callback to return
    _device = 0;
    if (_ownsSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    _ownsSubsystem = false;
    _core = nullptr;
}

void SdlAudioOut::Callback(void* self, uint8_t* stream, int len) {
    static_cast<SdlAudioOut*>(self)->fill(reinterpret_cast<float*>(stream), len / int(2 * sizeof(float)));
}

void SdlAudioOut::fill(float* out, int frames) {
    const int64_t now = NowNs();
    if (_calls >= WARM_UP_CALLS) {
        const int64_t bufferNs = int64_t(frames) * 1'000'000'000LL / _rate;
        // With 512 frames at 48000 Hz a buffer lasts about 10.67 ms, so a gap counts as an
        // underrun above roughly 31.3 ms.
        if (now - _lastNs > 2 * bufferNs + JITTER_NS) _underruns.fetch_add(1, std::memory_order_relaxed);
    } else {
        ++_calls;
    }
    _lastNs = now;
    _core->Render(out, frames);
    if (SpscQueue<float>* ring = _capture.load(std::memory_order_acquire)) {
        for (int i = 0; i < frames * 2; i += 2) {
            // Whole frames only, so the channels never swap.
            if (ring->capacity() - ring->sizeApprox() < 2) {
                // Here i counts samples, not frames: with 256 frames and i = 400, (512 - 400) / 2
                // = 56 frames are dropped.
                _captureDropped.fetch_add((frames * 2 - i) / 2, std::memory_order_relaxed);
                break;
            }
            // Only this thread pushes, so the room found above cannot shrink before both samples
            // are in.
            ring->Push(out[i]);
            ring->Push(out[i + 1]);
        }
    }
}

void SdlAudioOut::SetSuspended(bool suspended) {
    if (_device == 0 || suspended == _suspended) return;
    _suspended = suspended;
    SDL_LockAudioDevice(_device);
    // The silence while held is no underrun: the first callbacks after it warm up again.
    _calls = 0;
    SDL_UnlockAudioDevice(_device);
    SDL_PauseAudioDevice(_device, suspended ? 1 : 0);
}

void SdlAudioOut::DetachCapture() {
    // Locking the device waits for a callback in progress; none starts until the unlock.
    if (_device != 0) SDL_LockAudioDevice(_device);
    _capture.store(nullptr, std::memory_order_release);
    if (_device != 0) SDL_UnlockAudioDevice(_device);
}

}  // namespace pf
