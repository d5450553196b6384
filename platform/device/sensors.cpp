/*
 * Holds the last readings and applies the gates when they are read: acceleration needs
 * accelerometer support, gravity needs gyroscope support and the enable. Reports are stored even
 * while a gate is closed, so opening it exposes the last one at once.
 */
#include "platform/device/sensors.h"

#include <cmath>

namespace pf {
namespace {

struct SensorState {
    bool accel = false, gyro = false, gyroOn = false;
    Vec3 acc{0.f}, grav{0.f};
};

SensorState& S() {
    static SensorState s;
    return s;
}

Vec3 finiteOrZero(Vec3 v) {
    return (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) ? v : Vec3(0.f);
}

}  // namespace

bool Sensors::accelerometerSupported() { return S().accel; }
bool Sensors::gyroSupported() { return S().gyro; }
// The switch is remembered without support, so it takes effect once support is reported.
bool Sensors::gyroEnabled() { return S().gyroOn && S().gyro; }
void Sensors::SetGyroEnabled(bool on) { S().gyroOn = on; }
Vec3 Sensors::acceleration() { return S().accel ? S().acc : Vec3(0.f); }
Vec3 Sensors::gravity() { return gyroEnabled() ? S().grav : Vec3(0.f); }
void Sensors::ReportSupport(bool accelerometer, bool gyroscope) {
    S().accel = accelerometer;
    S().gyro = gyroscope;
}
void Sensors::ReportAcceleration(Vec3 g) { S().acc = finiteOrZero(g); }
void Sensors::ReportGravity(Vec3 g) { S().grav = finiteOrZero(g); }
void Sensors::Reset() { S() = SensorState{}; }

}  // namespace pf
