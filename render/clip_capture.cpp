/*
 * Feeds a recorder with screen frames and mixed sound while a recording runs. Start configures the
 * recorder and taps the audio mix, each AddFrame call reads the screen back once, and Stop removes
 * the tap before closing the recorder and reporting failures or dropped frames.
 */
#include "render/clip_capture.h"

#include "platform/audio/audio_engine.h"
#include "platform/gfx/gfx_device.h"
#include "platform/gfx/screenshot.h"
#include "platform/scene/clock.h"
#include "platform/scene/engine.h"

#include <cstdio>

namespace {

double ClockNow() {
    pf::Clock* c = pf::Engine::IsInitialized() ? pf::Engine::clock() : nullptr;
    return c ? c->Now() : 0.0;
}

}  // namespace

ClipCapture::~ClipCapture() {
    // The tap's lambda captures this, so it must not outlive the object.
    if (recording()) pf::AudioEngine::SetMixTap(nullptr);
}

bool ClipCapture::Start(const std::string& path, const pf::GfxDevice& device, int fps, bool waitForEncoder,
                        std::string& error) {
    pf::RecorderConfig cfg;
    cfg.width = device.width();
    cfg.height = device.height();
    cfg.fps = fps > 0 ? fps : 60;
    // A rate of 0 means there is no audio engine, and no tap is set below.
    cfg.sampleRate = pf::AudioEngine::IsInitialized() ? pf::AudioEngine::sampleRate() : 0;
    cfg.wait = waitForEncoder;
    cfg.realtime = !waitForEncoder;
    if (!_rec.Start(path, cfg, error)) return false;
    _origin = -1.0;
    _frames = 0;
    if (cfg.sampleRate > 0)
        pf::AudioEngine::SetMixTap([this](const float* s, int n) { _rec.AddSound(s, n); });
    return true;
}

void ClipCapture::AddFrame(pf::GfxDevice& device) {
    if (!recording()) return;
    const double now = ClockNow();
    // A negative origin marks that no frame has come yet. If the first arrives at clock 12.5 it
    // gets time 0, and one at 13.0 gets 0.5.
    if (_origin < 0.0) _origin = now;
    _rec.AddFrame(pf::ReadScreen(device), now - _origin);
    ++_frames;
}

bool ClipCapture::Stop() {
    if (!recording()) return true;
    pf::AudioEngine::SetMixTap(nullptr);  // the last mixed samples reach the clip first
    const std::string path = _rec.path();
    const pf::RecorderResult r = _rec.Stop();
    if (!r.ok) {
        std::fprintf(stderr, "slosh: cannot write the clip %s: %s\n", path.c_str(), r.error.c_str());
        return false;
    }
    if (r.framesDropped > 0)
        std::fprintf(stderr, "slosh: the encoder fell behind: %d of %d frames were left out of %s\n",
                     r.framesDropped, r.framesDropped + r.framesWritten, path.c_str());
    return true;
}
