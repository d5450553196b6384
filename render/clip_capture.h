#pragma once
// ClipCapture: a video or GIF of what the screen shows, with the sound of the mix. The frames are
// read from the finished frame (before it is shown, UI included) and handed, with the mix's
// samples, to a VideoRecorder that encodes them on its own thread.
//
// Times come from the engine's clock, counted from the first recorded frame: a headless run's
// virtual clock makes the clip exact and smooth however slow the machine, a window's real clock
// makes it what was seen. Headless, the main thread waits for a busy encoder (nothing is lost);
// in a window frames the encoder cannot take are dropped, and Stop reports how many.
// Main thread only.
#include "platform/capture/video_recorder.h"

#include <string>

namespace pf {
class GfxDevice;
}

class ClipCapture {
public:
    ~ClipCapture();

    // Starts a clip of the device's current size; false with the reason on failure.
    // `fps`: the nominal rate (the frames carry their own times).
    bool Start(const std::string& path, const pf::GfxDevice& device, int fps, bool waitForEncoder,
               std::string& error);
    bool recording() const { return _rec.recording(); }
    const std::string& path() const { return _rec.path(); }

    // The frame just drawn on the device's screen.
    void AddFrame(pf::GfxDevice& device);

    // Finishes the file. Says on stderr what went wrong or what was dropped; true when written.
    bool Stop();

private:
    pf::VideoRecorder _rec;
    double _origin = -1.0;
    int _frames = 0;
};
