#pragma once
// RingLog: follows every ring (every level sound) from its start to its end, counts them for
// --stats, and with --sound-log writes one JSON line per ring when it is over:
//   {"t":2.017,"clip":"se_rin_bell","pitch":0.8909,"volume":0.0312,"level_db":-31.4,"pan":-0.21,
//    "end":"ended","end_t":4.52}
// t is when the ring was asked to start (seconds of unscaled time, its delay included), level_db
// the level it would start at after every gain (its volume, the mixer's groups and the clip's
// peak), end why it stopped: "ended" (ran out), "stopped", "stolen" (gave way to a newer ring at
// the voice cap), "refused" (the cap kept it out), "skipped" (too faint to start, never played)
// or "playing" (still sounding when the run ended). Class-wide, like the audio engine it watches.
// Main thread only: Poll once a frame.
#include "platform/audio/audio_engine.h"

#include <string>

struct RingCounts {
    int started = 0;
    int skipped = 0;
    int stolen = 0;
    int refused = 0;
};

class RingLog {
public:
    struct Ring {
        double t = 0.0;
        std::string clip;
        float pitch = 1.f, volume = 0.f, levelDb = 0.f, pan = 0.f;
    };

    // False when the file cannot be written; the rings are still counted.
    static bool Open(const std::string& path);
    static void Close();  // writes the rings still sounding as "playing"

    static void Started(const Ring& r, pf::AudioVoice v);
    static void Skipped(const Ring& r);
    static void Poll();

    static RingCounts Counts();
    static void Reset();  // forgets the counts and the rings (tests)
};
