// The rings' key: every note a step of the scale, lower steps for stronger motion, and the rings of
// one gesture on one note or a consonant pair.
#include "audio/ring_key.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

namespace {

const std::vector<int32_t> PENTA = {-5, -3, 0, 2, 4};  // G A C D E around the clip's C

bool InScale(int note) {
    for (int32_t s : PENTA)
        if ((note - s) % 12 == 0) return true;
    return false;
}

TEST(RingKey, StepsExtendOverOctaves) {
    struct Case {
        int index, note;
    };
    const Case cases[] = {{0, -5}, {2, 0}, {4, 4}, {5, 7}, {7, 12}, {-1, -8}, {-5, -17}, {-6, -20}};
    for (const Case& c : cases) EXPECT_EQ(RingKey::Note(PENTA, c.index), c.note) << c.index;
}

TEST(RingKey, StrongerMotionRingsWholeStepsLower) {
    // Gestures far apart in time: each ring starts a new one and sounds its own step.
    RingKey key;
    int prev = 100;
    for (int down = 0; down <= 6; ++down) {
        const int n = key.Choose(double(down), 4, down, PENTA);
        EXPECT_TRUE(InScale(n)) << n;
        EXPECT_LT(n, prev) << "each step down is lower";
        prev = n;
    }
}

TEST(RingKey, OneGestureSharesANoteOrAConsonantPair) {
    // A splash: rings 10-20 ms apart whose intensity, and so the step they ask for, wanders, and
    // whose drawn steps differ; within the window only two notes sound, a consonance apart.
    for (int firstDrawn = 0; firstDrawn < 5; ++firstDrawn) {
        SCOPED_TRACE(firstDrawn);
        RingKey key;
        std::set<int> notes;
        const int downs[] = {3, 1, 2, 0, 4, 2, 3};
        for (int i = 0; i < 7; ++i)
            notes.insert(key.Choose(1.0 + 0.014 * i, (firstDrawn + i) % 5, downs[i], PENTA));
        ASSERT_LE(notes.size(), 2u);
        for (int n : notes) EXPECT_TRUE(InScale(n));
        if (notes.size() == 2) {
            EXPECT_TRUE(RingKey::Consonant(*notes.begin(), *notes.rbegin()));
        }
        // Past the window a new gesture may take any step.
        const int next = key.Choose(1.0 + RingKey::WINDOW + 0.05, (firstDrawn + 2) % 5, 0, PENTA);
        EXPECT_EQ(next, RingKey::Note(PENTA, (firstDrawn + 2) % 5));
    }
}

TEST(RingKey, GesturesCloseTogetherNeverRub) {
    // Rings 10-150 ms apart, so gestures follow each other closely: every pair of rings within
    // the window is a consonance, whatever steps the gestures ask for.
    RingKey key;
    struct Ring {
        double t;
        int note;
    };
    std::vector<Ring> rings;
    std::mt19937 rng(3);
    double t = 0.0;
    for (int i = 0; i < 3000; ++i) {
        t += std::uniform_real_distribution<double>(0.01, 0.15)(rng);
        const int drawn = int(rng() % 5), down = int(rng() % 6);
        rings.push_back({t, key.Choose(t, drawn, down, PENTA)});
    }
    for (size_t i = 0; i < rings.size(); ++i)
        for (size_t j = i + 1; j < rings.size() && rings[j].t - rings[i].t <= RingKey::WINDOW; ++j)
            EXPECT_TRUE(RingKey::Consonant(rings[i].note, rings[j].note))
                << rings[i].note << " at " << rings[i].t << ", " << rings[j].note << " at " << rings[j].t;
}

TEST(RingKey, NoScaleNoShift) {
    RingKey key;
    EXPECT_EQ(key.Choose(0.0, 3, 2, {}), 0);
}

}  // namespace
