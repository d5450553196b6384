/*
 * Looks the manager up on each call and falls back to one function-local static record that later
 * calls share.
 */
#include "ui/menu_prefs.h"

#include "data/prefs_m.h"

AppData& MenuPrefs() {
    static AppData s_fallback;
    PrefsM* p = PrefsM::ST();
    return p && p->Dat ? *p->Dat : s_fallback;
}
