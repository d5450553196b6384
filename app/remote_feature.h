#pragma once
// The remote data and texts of a run: --sheet-host (where the settings and texts are downloaded
// from; empty: no download) and --lang (the language of this run, not stored), the web layer's
// shutdown at quit, and the dialog plug-in's answers.
#include "app/app_runner.h"
#include "app/command_line.h"

#include <vector>

void AddRemoteOptions(std::vector<OptionAdder>& adders);
void InstallRemote(AppRunner& runner);
