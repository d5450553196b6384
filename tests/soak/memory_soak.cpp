// A long run that watches the program's memory: not part of the test suite (CI does not run it).
//
//   build/release/tests/soak/slosh_memory_soak [--minutes M] [--seed S] [--out DIR] [--program SLOSH]
//                                              [--no-draw] [--max-growth MB] [-- more program args]
//
// Runs the real program headless for M minutes of app time (default 20) at 60 frames per second,
// drawing every frame, with the auto tapper on (set in a fresh preferences record) and a script
// of random touches and drags, and samples its resident memory twice a second. It prints one
// line per app minute and, at the end, the growth per minute over the second half of the run:
// memory that is held flat shows a figure near zero (the run's last 3 %, saving the picture and
// shutting down, are left out of it). Exit code 1 when that figure is above
// --max-growth MB/min (default 0.1). --no-draw runs the simulation only (no OpenGL, so the
// driver's memory is out of the figure, and the run is many times faster); arguments after `--`
// go to the program as they are (e.g. `-- --threads 2 --particles 1024`).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/useful.h"
#include "data/prefs_storage.h"
#include "platform/storage/key_value_store.h"

namespace {

namespace fs = std::filesystem;

struct Args {
    double minutes = 20;
    unsigned seed = 1;
    double maxGrowth = 0.1;  // MB per app minute
    fs::path out = fs::temp_directory_path() / "slosh_memory_soak";
    std::string program = SLOSH_BIN;
    bool draw = true;
    std::vector<std::string> extra;
};

// Random touches all over the screen: taps, drags and two-finger moments, a few a second.
std::string randomTouches(double seconds, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> pos(0.05f, 0.95f), step(-0.05f, 0.05f);
    std::uniform_real_distribution<double> gap(0.1, 0.8);
    std::ostringstream s;
    s << "{\"events\":[";
    bool first = true;
    const auto event = [&](double t, const char* type, int id, float x, float y) {
        s << (first ? "" : ",") << "{\"t\":" << t << ",\"type\":\"" << type << "\",\"id\":" << id
          << ",\"x\":" << x << ",\"y\":" << y << "}";
        first = false;
    };
    for (double t = 1; t < seconds - 2;) {
        const int fingers = rng() % 5 == 0 ? 2 : 1;
        const int moves = int(rng() % 12);
        for (int f = 0; f < fingers; ++f) {
            float x = pos(rng), y = pos(rng);
            double u = t;
            event(u, "down", f, x, y);
            for (int m = 0; m < moves; ++m) {
                u += 1.0 / 30;
                x = std::clamp(x + step(rng), 0.f, 1.f);
                y = std::clamp(y + step(rng), 0.f, 1.f);
                event(u, "move", f, x, y);
            }
            event(u + 1.0 / 30, "up", f, x, y);
        }
        t += moves / 30.0 + gap(rng);
    }
    s << "]}";
    return s.str();
}

long rssKiB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// Resident memory at a moment of the run's wall time; the run draws every frame at a steady pace,
// so wall time stands for app time.
struct Sample {
    double wall;
    long kib;
};

double slopeKiBPerSecond(const std::vector<Sample>& s, size_t from, size_t to) {
    // Least squares of kib over wall time, samples [from, to).
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = from; i < to; ++i) {
        n += 1, sx += s[i].wall, sy += double(s[i].kib), sxx += s[i].wall * s[i].wall,
            sxy += s[i].wall * double(s[i].kib);
    }
    const double d = n * sxx - sx * sx;
    return d > 0 ? (n * sxy - sx * sy) / d : 0;  // KiB per wall second
}

}  // namespace

int main(int argc, char** argv) {
    Args a;
    for (int i = 1; i < argc; ++i) {
        const std::string k = argv[i];
        if (k == "--") {
            a.extra.assign(argv + i + 1, argv + argc);
            break;
        }
        if (k == "--no-draw") {
            a.draw = false;
            continue;
        }
        if (i + 1 >= argc ||
            (k != "--minutes" && k != "--seed" && k != "--out" && k != "--max-growth" && k != "--program")) {
            std::fprintf(stderr,
                         "usage: %s [--minutes M] [--seed S] [--out DIR] [--max-growth MB] [--program SLOSH] "
                         "[--no-draw] [-- program args]\n",
                         argv[0]);
            return 2;
        }
        const std::string v = argv[++i];
        if (k == "--minutes")
            a.minutes = std::atof(v.c_str());
        else if (k == "--seed")
            a.seed = unsigned(std::atoi(v.c_str()));
        else if (k == "--out")
            a.out = v;
        else if (k == "--max-growth")
            a.maxGrowth = std::atof(v.c_str());
        else
            a.program = v;
    }
    fs::remove_all(a.out);
    fs::create_directories(a.out / "data");
    {
        // The auto tapper on, as a user who turned it on in the settings would have it.
        pf::KeyValueStore store((a.out / "data" / pf::KeyValueStore::kFileName).string());
        AppData d = PrefsStorage::Read(store, Useful::AppVersion());
        d.AutoTapFrequency = 1;
        PrefsStorage::Save(store, d, true, UtcNow(), Useful::AppVersion());
    }
    const double seconds = a.minutes * 60;
    std::ofstream(a.out / "touches.json") << randomTouches(seconds, a.seed);

    const std::string frames = std::to_string(long(seconds * 60));
    std::vector<std::string> args = {a.program,     "--headless",
                                     "--frames",    frames,
                                     "--seed",      std::to_string(a.seed),
                                     "--particles", "4096",
                                     "--size",      "270x480",
                                     "--script",    (a.out / "touches.json").string(),
                                     "--data-dir",  (a.out / "data").string()};
    if (a.draw) args.insert(args.end(), {"--draw-all", "--screenshot", (a.out / "last.png").string()});
    args.insert(args.end(), a.extra.begin(), a.extra.end());
    std::vector<char*> cargs;
    for (const std::string& s : args) cargs.push_back(const_cast<char*>(s.c_str()));
    cargs.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        execv(cargs[0], cargs.data());
        _exit(127);
    }
    const auto start = std::chrono::steady_clock::now();
    std::vector<Sample> samples;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (const long k = rssKiB(pid); k > 0) samples.push_back({wall, k});
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    if (samples.size() < 8) {
        std::fprintf(stderr, "soak: the run ended too early (status %d)\n", status);
        return 1;
    }
    // Wall time stands for app time: the run draws every frame at a steady pace.
    const double total = samples.back().wall;
    const double appMinPerWallSec = a.minutes / total;
    int minute = 0;
    for (const Sample& s : samples)
        if (s.wall * appMinPerWallSec >= minute) {
            std::printf("soak: minute %2d  RSS %7.1f MB\n", minute, double(s.kib) / 1024);
            ++minute;
        }
    // The last 3 % are left out of the slope: saving the picture and shutting down are no creep.
    const double growth =
        slopeKiBPerSecond(samples, samples.size() / 2, samples.size() * 97 / 100) / 1024 / appMinPerWallSec;
    std::printf(
        "soak: %.1f app minutes in %.0f s; RSS %.1f MB at the end, growth over the second half "
        "%.3f MB/min\n",
        a.minutes, total, double(samples.back().kib) / 1024, growth);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "soak: the program did not end well (status %d)\n", status);
        return 1;
    }
    return growth > a.maxGrowth ? 1 : 0;
}
