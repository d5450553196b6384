#pragma once
// The preferences record the menus read and write: the preferences manager's, or one fallback
// record for the run when there is no manager (tests, tools). Main thread only.
#include "data/app_data.h"

AppData& MenuPrefs();
