/*
 * Records a clip on a worker thread: callers queue frames and sound, and the worker hands them to
 * the encoder in the order they were queued. Start sets up the file and the encoder before the
 * thread; Stop lets the queue run empty, joins the worker, finishes the encoder and commits the
 * file. The mutex guards the queue, its frame count and the closing and failed flags, and one
 * condition variable wakes both sides. After a failure the remaining jobs are taken off without
 * being encoded, and the file is abandoned.
 */
#include "platform/capture/video_recorder.h"

#include "platform/storage/file_io.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace pf {

ClipFormat ClipFormatOf(const std::string& path) {
    std::string lower = path;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    auto ends = [&](const char* ext) {
        const std::string e = ext;
        // The path must be longer than the extension: "Trip.GIF" is a GIF, a bare ".gif" is None.
        return lower.size() > e.size() && lower.compare(lower.size() - e.size(), e.size(), e) == 0;
    };
    if (ends(".mp4")) return ClipFormat::Mp4;
    if (ends(".webm")) return ClipFormat::WebM;
    if (ends(".gif")) return ClipFormat::Gif;
    return ClipFormat::None;
}

namespace {

// A frame of another size (the window was resized, the device turned) is scaled to fit the clip,
// keeping its shape, on black bars; nearest pixels are enough for the odd frame.
Image FitInto(const Image& src, int w, int h) {
    Image out = Image::Filled(w, h, 0, 0, 0);
    // The smaller ratio makes both sides fit: 200x100 into 100x100 gives scale 0.5, a 100x50
    // picture and 25 black rows above and below.
    const double scale = std::min(double(w) / src.width, double(h) / src.height);
    const int fw = std::max(1, int(src.width * scale)), fh = std::max(1, int(src.height * scale));
    const int ox = (w - fw) / 2, oy = (h - fh) / 2;
    for (int y = 0; y < fh; ++y) {
        // Each target row is traced back to a source row; the min keeps rounding from reading past
        // the last one.
        const int sy = std::min(src.height - 1, int(y / scale));
        for (int x = 0; x < fw; ++x) {
            const int sx = std::min(src.width - 1, int(x / scale));
            std::copy_n(src.pixel(sx, sy), 4, out.pixel(ox + x, oy + y));
        }
    }
    return out;
}

}  // namespace

VideoRecorder::VideoRecorder() = default;

VideoRecorder::~VideoRecorder() {
    if (!recording()) return;
    {
        std::lock_guard lock(_mutex);
        _closing = true;
        _failed = true;  // nothing more is encoded; the temporary goes
    }
    _changed.notify_all();
    _worker.join();
    // The encoder goes before the file because it writes through the file's descriptor.
    _encoder.reset();
    _file->Abandon();
}

bool VideoRecorder::Start(const std::string& path, const RecorderConfig& cfg, std::string& error) {
    if (recording()) {
        error = "a recording is already running";
        return false;
    }
    ClipSpec spec;
    spec.format = ClipFormatOf(path);
    if (spec.format == ClipFormat::None) {
        error = "a clip is .mp4, .webm or .gif: " + path;
        return false;
    }
    spec.width = cfg.width;
    spec.height = cfg.height;
    spec.fps = std::max(1, cfg.fps);
    spec.sampleRate = spec.format == ClipFormat::Gif ? 0 : cfg.sampleRate;
    spec.realtime = cfg.realtime;
    auto file = std::make_unique<AtomicFile>();
    if (!file->Open(path, 0644)) {
        error = "cannot write " + path;
        return false;
    }
    std::unique_ptr<ClipEncoder> enc = spec.format == ClipFormat::Gif
                                           ? CreateGifEncoder(spec, file->fd(), error)
                                           : CreateAvEncoder(spec, file->fd(), error);
    if (!enc) {
        file->Abandon();
        return false;
    }
    _path = path;
    _cfg = cfg;
    _cfg.queueFrames = std::max(1, cfg.queueFrames);
    _file = std::move(file);
    _encoder = std::move(enc);
    _jobs.clear();
    _queuedFrames = 0;
    _closing = _failed = false;
    _lastPts = -1;
    _written = _dropped = 0;
    // Started last, since the worker uses the encoder, queue and flags set above.
    _worker = std::thread([this] { run(); });
    return true;
}

void VideoRecorder::AddFrame(Image&& frame, double seconds) {
    if (!recording() || frame.empty() || !std::isfinite(seconds)) return;
    const int64_t pts = std::llround(std::max(0.0, seconds) * ClipEncoder::TIME_BASE);
    // Keeps times strictly increasing and at least 1 ms (60 units) apart: after 6000, a frame at
    // 6059 is left out and one at 6060 is taken. Frames left out here are not counted as dropped.
    if (_lastPts >= 0 && pts < _lastPts + ClipEncoder::TIME_BASE / 1000) return;
    _lastPts = pts;
    Job job;
    job.frame = std::move(frame);
    job.pts = pts;
    push(std::move(job), true);
}

void VideoRecorder::AddSound(const float* interleaved, int frames) {
    if (!recording() || frames <= 0 || _cfg.sampleRate <= 0) return;
    Job job;
    job.sound.assign(interleaved, interleaved + size_t(frames) * 2);
    push(std::move(job), false);
}

void VideoRecorder::push(Job&& job, bool isFrame) {
    std::unique_lock lock(_mutex);
    // Only frames are held to the queue limit; sound is queued regardless, because a missing piece
    // would shift all that follows. With wait set, the caller blocks until there is room or
    // encoding has failed.
    if (isFrame) {
        if (_cfg.wait) {
            _changed.wait(lock, [&] { return _queuedFrames < _cfg.queueFrames || _failed; });
        } else if (_queuedFrames >= _cfg.queueFrames) {
            ++_dropped;
            return;
        }
        ++_queuedFrames;
    }
    _jobs.push_back(std::move(job));
    lock.unlock();
    _changed.notify_all();
}

void VideoRecorder::run() {
    for (;;) {
        std::unique_lock lock(_mutex);
        _changed.wait(lock, [&] { return !_jobs.empty() || _closing; });
        // An empty queue here means closing, so whatever was queued before Stop is handled first.
        if (_jobs.empty()) return;
        Job job = std::move(_jobs.front());
        _jobs.pop_front();
        const bool isFrame = !job.frame.empty();
        const bool skip = _failed;
        // Encoding runs unlocked so that callers can go on queueing. The frame in work still
        // counts in _queuedFrames until it is done.
        lock.unlock();
        bool ok = true;
        if (!skip && isFrame && (job.frame.width != _cfg.width || job.frame.height != _cfg.height))
            job.frame = FitInto(job.frame, _cfg.width, _cfg.height);
        if (!skip) {
            ok = isFrame ? _encoder->AddVideo(job.frame, job.pts)
                         : _encoder->AddAudio(job.sound.data(), int(job.sound.size() / 2));
        }
        lock.lock();
        if (isFrame) {
            --_queuedFrames;
            if (ok && !skip) ++_written;
        }
        if (!ok) _failed = true;
        lock.unlock();
        _changed.notify_all();
    }
}

RecorderResult VideoRecorder::Stop() {
    RecorderResult r;
    if (!recording()) {
        r.error = "no recording is running";
        return r;
    }
    {
        std::lock_guard lock(_mutex);
        _closing = true;
    }
    _changed.notify_all();
    _worker.join();
    r.framesWritten = _written;
    r.framesDropped = _dropped;
    // With the worker joined, this thread can use the encoder and the shared fields without the
    // lock.
    const bool encoded = !_failed && _encoder->Finish();
    if (!encoded) r.error = _encoder->error().empty() ? "the encoder failed" : _encoder->error();
    _encoder.reset();
    if (encoded && !_file->Commit()) r.error = "cannot finish writing " + _path;
    if (!encoded) _file->Abandon();
    _file.reset();
    r.ok = r.error.empty();
    return r;
}

}  // namespace pf
