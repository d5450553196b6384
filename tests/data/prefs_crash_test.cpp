// A writer process saves the preferences record over and over while this process kills it with
// SIGKILL at random moments. After every kill the store must hold exactly the last record the writer
// reported as saved, or the one it was saving when it died: decodable, and one of the values written.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <vector>

#include "data/prefs_storage.h"
#include "platform/storage/storage_test_support.h"

namespace {

using storage_test::TempDir;

constexpr const char* kVersion = "1.3.0";

// The record's content follows from its counter, so any mix of two records is caught. The size
// varies from a part of a page to several overflow pages.
void stamp(AppData& d, int counter) {
    d.LchCnt = counter;
    d.LastContID = std::string(50 + (counter * 7919) % 9000, char('a' + counter % 26));
    d.SkipUpdateVer = std::to_string(counter * 3);
}

bool matches(const AppData& d) {
    AppData expected;
    stamp(expected, d.LchCnt);
    return d.LastContID == expected.LastContID && d.SkipUpdateVer == expected.SkipUpdateVer;
}

[[noreturn]] void runWriter(const std::string& path, int ackFd) {
    pf::KeyValueStore kv(path);
    AppData d = PrefsStorage::Read(kv, kVersion);
    int counter = d.LchCnt;
    for (int i = 0; i < 200000; ++i) {
        stamp(d, ++counter);
        if (!PrefsStorage::Save(kv, d, counter % 3 == 0, UtcNow(), kVersion)) _exit(3);
        if (write(ackFd, &counter, sizeof counter) != sizeof counter) _exit(4);
    }
    _exit(0);
}

// Waits for `count` acknowledgements (or the writer's end); false on a timeout.
bool waitForAcks(int fd, int count, std::vector<int>& acks) {
    while (static_cast<int>(acks.size()) < count) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 60000) <= 0) return false;
        int v = 0;
        const ssize_t n = read(fd, &v, sizeof v);
        if (n == 0) return true;
        if (n == sizeof v) acks.push_back(v);
    }
    return true;
}

void drain(int fd, std::vector<int>& acks) {
    int v = 0;
    while (read(fd, &v, sizeof v) == sizeof v) acks.push_back(v);
}

TEST(PrefsCrashTest, KilledWriterLeavesTheOldOrTheNewRecord) {
    TempDir dir;
    const std::string path = dir / "store.sqlite3";
    int stored = 0;
    {
        pf::KeyValueStore kv(path);
        AppData d;
        stamp(d, stored);
        ASSERT_TRUE(PrefsStorage::Save(kv, d, true, UtcNow(), kVersion));
    }

    std::mt19937 rng(20240305);
    constexpr int kRounds = 60;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            runWriter(path, fds[1]);
        }
        close(fds[1]);

        std::vector<int> acks;
        const int mode = static_cast<int>(rng() % 3);
        if (mode == 0) {
            usleep(static_cast<useconds_t>(rng() % 3000));  // often while it opens the store
        } else {
            ASSERT_TRUE(waitForAcks(fds[0], static_cast<int>(rng() % 25), acks)) << "writer stalled";
            if (mode == 1) usleep(static_cast<useconds_t>(rng() % 2000));
        }
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended by itself with " << WEXITSTATUS(status);
        drain(fds[0], acks);
        close(fds[0]);

        const int lastAck = acks.empty() ? stored : acks.back();
        pf::KeyValueStore kv(path);
        EXPECT_TRUE(kv.setAsidePath().empty()) << "a kill must never look like damage";
        const std::string json = PrefsStorage::StoredJson(kv);
        ASSERT_FALSE(json.empty()) << "stored record does not decode";
        const AppData d = PrefsStorage::Read(kv, kVersion);
        ASSERT_TRUE(matches(d)) << "record mixes two saves, counter " << d.LchCnt;
        ASSERT_TRUE(d.LchCnt == lastAck || d.LchCnt == lastAck + 1)
            << "stored " << d.LchCnt << ", last acknowledged " << lastAck;
        stored = d.LchCnt;
    }
    EXPECT_GT(stored, kRounds / 2) << "the writer hardly ever got to save";
}

}  // namespace
