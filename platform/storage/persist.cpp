#include "platform/storage/persist.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>

namespace pf {
namespace {
// The page mounts IndexedDB over the data folder before the program starts (web/pre.js).
EM_JS(void, syncToIndexedDb, (), {
    if (!Module.sloshPersist) return;
    Module.sloshPersist();
});
}  // namespace

void PersistFiles() {
    syncToIndexedDb();
}

}  // namespace pf

#else

namespace pf {

void PersistFiles() {
}

}  // namespace pf

#endif
