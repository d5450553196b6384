/*
 * Keeps the started rings in a pending list until the audio engine no longer reports their voice
 * active, then writes each with its end. Started adds to the list, Poll drains it, and Close
 * writes out whatever is left. Skipped rings bypass the list and are written at once. Counting
 * works without a file, because only Write depends on one.
 */
#include "audio/ring_log.h"

#include "platform/scene/time.h"

#include <fmt/format.h>

#include <cstdio>
#include <vector>

namespace {

struct Pending {
    RingLog::Ring ring;
    pf::AudioVoice voice;
};

struct State {
    std::FILE* file = nullptr;
    std::vector<Pending> pending;
    RingCounts counts;
};

State& S() {
    static State s_state;
    return s_state;
}

const char* EndName(pf::VoiceEnd e) {
    switch (e) {
        case pf::VoiceEnd::Ended:
            return "ended";
        case pf::VoiceEnd::Stopped:
            return "stopped";
        case pf::VoiceEnd::Stolen:
            return "stolen";
        case pf::VoiceEnd::Refused:
            return "refused";
        case pf::VoiceEnd::None:
            break;
    }
    return "playing";
}

// Does nothing without an open file, so callers need not check. Doubled braces in the format
// string come out as single ones.
void Write(const RingLog::Ring& r, const char* end, double endT) {
    std::FILE* f = S().file;
    if (!f) return;
    const std::string line = fmt::format(
        R"({{"t":{:.3f},"clip":"{}","pitch":{:.4f},"volume":{:.5f},"level_db":{:.1f},"pan":{:.3f},"end":"{}","end_t":{:.3f}}})"
        "\n",
        r.t, r.clip, r.pitch, r.volume, r.levelDb, r.pan, end, endT);
    std::fputs(line.c_str(), f);
}

}  // namespace

// Closes first, so rings pending from an earlier log go to that file and not to the new one.
bool RingLog::Open(const std::string& path) {
    Close();
    S().file = std::fopen(path.c_str(), "w");
    return S().file != nullptr;
}

// Rings that have already ended are also written as "playing" unless Poll ran just before.
void RingLog::Close() {
    State& s = S();
    const double now = pf::Time::unscaledTimeAsDouble();
    for (const Pending& p : s.pending) Write(p.ring, "playing", now);
    s.pending.clear();
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
}

// A ring counts as started even when it has no voice, but only one with a voice can be followed
// and logged.
void RingLog::Started(const Ring& r, pf::AudioVoice v) {
    State& s = S();
    ++s.counts.started;
    if (v) s.pending.push_back({r, v});
}

void RingLog::Skipped(const Ring& r) {
    ++S().counts.skipped;
    Write(r, "skipped", r.t);
}

void RingLog::Poll() {
    State& s = S();
    const double now = pf::Time::unscaledTimeAsDouble();
    // Compacts in place: rings still sounding move down to `keep`, which never passes `i`, so
    // their order holds and no unread entry is overwritten.
    size_t keep = 0;
    for (size_t i = 0; i < s.pending.size(); ++i) {
        const Pending& p = s.pending[i];
        const pf::VoiceEnd end =
            pf::AudioEngine::IsActive(p.voice) ? pf::VoiceEnd::None : pf::AudioEngine::EndOf(p.voice);
        if (end == pf::VoiceEnd::None && pf::AudioEngine::IsActive(p.voice)) {
            s.pending[keep++] = p;
            continue;
        }
        if (end == pf::VoiceEnd::Stolen) ++s.counts.stolen;
        if (end == pf::VoiceEnd::Refused) ++s.counts.refused;
        // An inactive voice with no recorded end is logged as "ended". The end time is that of
        // this poll, so it is only as fine as the interval between polls.
        Write(p.ring, end == pf::VoiceEnd::None ? "ended" : EndName(end), now);
    }
    s.pending.resize(keep);
}

RingCounts RingLog::Counts() {
    return S().counts;
}

// Leaves an open file open; the dropped rings are never written to it.
void RingLog::Reset() {
    State& s = S();
    s.pending.clear();
    s.counts = {};
}
