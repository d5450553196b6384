#include "core/setting_for_whole_game.h"

#include "platform/scene/application.h"

#if __has_include("platform/device/screen.h")
#include "platform/device/screen.h"
#define SLOSH_HAVE_DEVICE_SCREEN 1
#endif

void SettingForWholeGame::init() {
    if (_isInited) return;
    _isInited = true;
    pf::Application::SetTargetFrameRate(TARGET_FRAME_RATE);
#ifdef SLOSH_HAVE_DEVICE_SCREEN
    pf::Screen::SetAutorotateToPortrait(true);
    pf::Screen::SetAutorotateToPortraitUpsideDown(true);
    pf::Screen::SetAutorotateToLandscapeLeft(true);
    pf::Screen::SetAutorotateToLandscapeRight(true);
    pf::Screen::SetOrientation(pf::ScreenOrientation::AutoRotation);
#endif
    pf::Application::RemoveLowMemoryHandler(&SettingForWholeGame::OnLowMemory);
    pf::Application::AddLowMemoryHandler(&SettingForWholeGame::OnLowMemory);
    // The engine layer writes no log output of its own, so there is nothing to switch off here.
}

void SettingForWholeGame::OnLowMemory() {
    pf::Application::UnloadUnusedAssets();
}
