#include "platform/device/heap_tuning.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace pf {

void KeepHeapCompact() {
#if defined(__GLIBC__)
    // Setting either one also stops glibc from moving both on its own.
    mallopt(M_MMAP_THRESHOLD, int(kHeapMmapThreshold));
    mallopt(M_TRIM_THRESHOLD, int(kHeapTrimThreshold));
#endif
}

}  // namespace pf
