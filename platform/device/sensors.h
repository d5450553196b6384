#pragma once
// Motion sensors of the device: the accelerometer reading and the gyroscope's gravity vector, both
// in units of g in the device frame as the platform reports them (x right, y up along the screen,
// z out of the screen; a phone upright in portrait reads about (0, -1, 0)). Main thread only.
// Written by the sensor owner (SDL sensors, or the virtual device), read through pf::Input.
// Non-finite readings are replaced by zero so that no NaN reaches the app.
#include "platform/base/types.h"

namespace pf {

class Sensors {
public:
    static bool accelerometerSupported();
    static bool gyroSupported();
    static bool gyroEnabled();
    static void SetGyroEnabled(bool on);

    static Vec3 acceleration();
    static Vec3 gravity();  // (0,0,0) while the gyroscope is unsupported or switched off

    // --- Written by the sensor owner -------------------------------------------------------------
    static void ReportSupport(bool accelerometer, bool gyroscope);
    static void ReportAcceleration(Vec3 g);
    static void ReportGravity(Vec3 g);

    static void Reset();
};

}  // namespace pf
