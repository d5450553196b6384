// A name lookup that never answers, for tests of quitting while offline in a bad way: preloaded
// into a program (LD_PRELOAD), it makes getaddrinfo for any name under "stall.test" sleep for ten
// minutes, as a resolver that drops queries does. Other names resolve as usual. When
// SLOSH_STALL_MARK names a file, the first stalled lookup creates it, so a test can tell that a
// lookup really was stuck when the program quit.
#include <dlfcn.h>
#include <fcntl.h>
#include <netdb.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

bool underStallTest(const char* node) {
    static constexpr char kZone[] = "stall.test";
    const size_t n = std::strlen(node), z = sizeof kZone - 1;
    return n >= z && std::strcmp(node + n - z, kZone) == 0 && (n == z || node[n - z - 1] == '.');
}

}  // namespace

extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** res) {
    using Real = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "getaddrinfo"));
    if (node && underStallTest(node)) {
        if (const char* mark = std::getenv("SLOSH_STALL_MARK")) {
            const int fd = ::open(mark, O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            if (fd >= 0) ::close(fd);
        }
        for (unsigned left = 600; left > 0;) left = ::sleep(left);
        return EAI_AGAIN;
    }
    return real ? real(node, service, hints, res) : EAI_FAIL;
}
