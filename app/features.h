#pragma once
// The one place where features plug into the program. A feature (rendering, input, the fluid's
// debug switches, ...) adds its command-line options in AddFeatureOptions and its start-up, frame
// and shutdown hooks in InstallFeatures, each with a line here; main.cpp and the run loop stay as
// they are.
#include "app/app_runner.h"
#include "app/command_line.h"

#include <vector>

// Called before the command line is parsed.
void AddFeatureOptions(std::vector<OptionAdder>& adders);
// Called after parsing, before AppRunner::Run.
void InstallFeatures(AppRunner& runner);
