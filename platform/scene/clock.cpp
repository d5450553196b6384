/*
 * Reads seconds since the clock's construction from steady_clock, which never runs backwards.
 */
#include "platform/scene/clock.h"

namespace pf {

double RealClock::Now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - _origin).count();
}

}  // namespace pf
