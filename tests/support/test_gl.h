#pragma once
// Which GL the pixel tests ask for: desktop GL 4.3 unless the environment variable SLOSH_TEST_GL
// is "es", which asks for GLES 3.1, the phone's API (CTest runs such suites twice; the second
// pass, named es.*, sets it).
#include <cstdlib>
#include <string_view>

inline bool TestWantsGles() {
    const char* v = std::getenv("SLOSH_TEST_GL");
    return v && std::string_view(v) == "es";
}
