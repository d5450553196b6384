#pragma once
// Clocks the frame loop reads time from. The engine calls BeginFrame() once at the start of every
// frame and then Now(); seconds, double precision, arbitrary origin.
//   RealClock     steady wall time, for the app.
//   VirtualClock  advances by a fixed step per frame, for tests and headless runs; Advance()
//                 adds extra time (a long frame, a stall) before the next frame begins.
// Threading: main thread only.
#include <chrono>

namespace pf {

class Clock {
public:
    virtual ~Clock() = default;
    virtual void BeginFrame() {}
    virtual double Now() const = 0;
};

class RealClock final : public Clock {
public:
    double Now() const override;

private:
    std::chrono::steady_clock::time_point _origin = std::chrono::steady_clock::now();
};

class VirtualClock final : public Clock {
public:
    explicit VirtualClock(double step = 1.0 / 60.0) : _step(step > 0 ? step : 0) {}
    void BeginFrame() override { _now += _step; }
    double Now() const override { return _now; }
    void Advance(double seconds) { _now += seconds > 0 ? seconds : 0; }
    double step() const { return _step; }
    void SetStep(double step) { _step = step > 0 ? step : 0; }

private:
    double _step;
    double _now = 0;
};

}  // namespace pf
