#include "core/setting_for_whole_game.h"

#include "platform/scene/application.h"

#include "platform/device/screen.h"

void SettingForWholeGame::init() {
    if (_isInited) return;
    _isInited = true;
    pf::Application::SetTargetFrameRate(TARGET_FRAME_RATE);
    pf::Screen::SetAutorotateToPortrait(true);
    pf::Screen::SetAutorotateToPortraitUpsideDown(true);
    pf::Screen::SetAutorotateToLandscapeLeft(true);
    pf::Screen::SetAutorotateToLandscapeRight(true);
    pf::Screen::SetOrientation(pf::ScreenOrientation::AutoRotation);
    pf::Application::RemoveLowMemoryHandler(&SettingForWholeGame::OnLowMemory);
    pf::Application::AddLowMemoryHandler(&SettingForWholeGame::OnLowMemory);
    // The engine layer writes no log output of its own, so there is nothing to switch off here.
}

void SettingForWholeGame::OnLowMemory() {
    pf::Application::UnloadUnusedAssets();
}
