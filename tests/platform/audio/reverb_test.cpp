// The shared reverb on its own: how an impulse rings out, and that silence stays silent.
#include "platform/audio/reverb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int RATE = 48000;

double Rms(const std::vector<float>& st, double from, double to, int ch) {
    double sum = 0.0;
    const int64_t a = int64_t(from * RATE), b = int64_t(to * RATE);
    for (int64_t f = a; f < b; ++f) sum += double(st[size_t(f * 2 + ch)]) * st[size_t(f * 2 + ch)];
    return std::sqrt(sum / double(b - a));
}

TEST(Reverb, AnImpulseRingsOutWideAndDiesAway) {
    pf::Reverb r(RATE, 1.6f);
    std::vector<float> in(size_t(RATE) * 4, 0.f), out(in.size() * 2, 0.f);
    in[0] = 1.f;
    for (size_t at = 0; at < in.size(); at += 256) r.Process(in.data() + at, out.data() + at * 2, 256);
    EXPECT_EQ(out[0], 0.f) << "the pre-delay: nothing at once";
    const double early = Rms(out, 0.05, 0.25, 0);
    ASSERT_GT(early, 1e-4);
    // About 60 dB down after the decay time: between 45 and 75 dB by 1.6 s.
    const double late = Rms(out, 1.55, 1.75, 0);
    const double drop = 20.0 * std::log10(early / late);
    EXPECT_GT(drop, 45.0);
    EXPECT_LT(drop, 75.0);
    // Wide: the two channels are not one signal twice.
    double lr = 0.0, ll = 0.0, rr = 0.0;
    for (size_t f = 2400; f < 24000; ++f) {
        lr += double(out[f * 2]) * out[f * 2 + 1];
        ll += double(out[f * 2]) * out[f * 2];
        rr += double(out[f * 2 + 1]) * out[f * 2 + 1];
    }
    EXPECT_LT(std::fabs(lr) / std::sqrt(ll * rr), 0.5);
    // After its tail it stops working and adds exact silence.
    std::vector<float> quiet(256, 0.f), after(512, 0.f);
    r.Process(quiet.data(), after.data(), 256);
    EXPECT_TRUE(r.idle());
    for (float v : after) EXPECT_EQ(v, 0.f);
}

}  // namespace
