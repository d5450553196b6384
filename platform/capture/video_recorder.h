#pragma once
// VideoRecorder: writes a clip (MP4, WebM or GIF, from the file name) of the frames and the sound
// it is given, encoding on a worker thread of its own so the main thread only copies.
//
// Time: frames carry their time in seconds since the recording began (a virtual clock's frame
// times headless, the real clock in a window); sound is the mix as it was rendered, from the
// moment the recording began, so both tracks start together.
// A busy encoder: with `wait` the main thread waits for room (headless: nothing is lost, the run
// just takes longer); without it a frame that finds the queue full is dropped and counted, and
// Stop says how many. The file appears under its name only when the whole clip is written (temp,
// fsync, rename); a failed or abandoned clip leaves the target as it was.
// Threading: every call on the main thread; the worker is private.
#include "platform/capture/clip_encoder.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pf {

class AtomicFile;

struct RecorderConfig {
    int width = 0, height = 0;
    int fps = 60;
    int sampleRate = 48000;  // 0: no sound track
    bool wait = true;        // false: drop frames when the encoder is behind
    bool realtime = false;   // a window's clip: the faster codec settings
    int queueFrames = 8;     // frames waiting for the encoder at most
};

struct RecorderResult {
    bool ok = false;
    int framesWritten = 0;
    int framesDropped = 0;
    std::string error;  // when !ok
};

class VideoRecorder {
public:
    VideoRecorder();
    ~VideoRecorder();  // abandons a clip still open
    VideoRecorder(const VideoRecorder&) = delete;
    VideoRecorder& operator=(const VideoRecorder&) = delete;

    // False with the reason when the format is unknown, the target cannot be written or the
    // codecs cannot be set up; nothing is left behind then.
    bool Start(const std::string& path, const RecorderConfig& cfg, std::string& error);
    bool recording() const { return _worker.joinable(); }
    const std::string& path() const { return _path; }

    // A frame, top row first, RGBA; `seconds` since Start, increasing. Frames closer than a
    // millisecond to the one before are skipped. Moves the pixels out of `frame`.
    void AddFrame(Image&& frame, double seconds);
    // Interleaved stereo samples at the configured rate, following the ones before.
    void AddSound(const float* interleaved, int frames);

    // Finishes the file (waits for the encoder) and says how it went.
    RecorderResult Stop();

private:
    struct Job {
        Image frame;  // empty for sound
        int64_t pts = 0;
        std::vector<float> sound;
    };
    void run();
    void push(Job&& job, bool isFrame);

    std::string _path;
    RecorderConfig _cfg;
    std::unique_ptr<AtomicFile> _file;
    std::unique_ptr<ClipEncoder> _encoder;
    std::thread _worker;
    std::mutex _mutex;
    std::condition_variable _changed;
    std::deque<Job> _jobs;
    int _queuedFrames = 0;
    bool _closing = false;
    bool _failed = false;  // the worker's encoder failed; later jobs are dropped
    int64_t _lastPts = -1;
    int _written = 0, _dropped = 0;
};

}  // namespace pf
