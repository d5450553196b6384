#include "app/features.h"

void AddFeatureOptions(std::vector<OptionAdder>& /*adders*/) {
}

void InstallFeatures(AppRunner& /*runner*/) {
}
