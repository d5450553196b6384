// Linked into every program of a sanitizer build, so the options hold however it is started: by
// the build (the asset tools), by CTest or by hand. Leak checks are off because the GL and sound
// drivers keep their allocations until exit.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0:abort_on_error=0";
}

extern "C" const char* __ubsan_default_options() {
    return "print_stacktrace=1";
}
