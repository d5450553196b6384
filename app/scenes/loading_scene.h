#pragma once
// Scene 0: the loading screen (a black fill that fades in to the logo and a progress bar over a
// dark backdrop; logo and bar inside the vertical safe area) and its manager, LoadingSceneM, which loads the
// main scene behind it, warms up the shader variants the looks use, hands over with time frozen, fades out
// and unloads itself.
namespace scenes {

void BuildLoadingScene();

// Headless runs (tests, recordings on the virtual clock) take a short fade-in, skip the work time and
// fade out quickly, so the fluid is on screen and takes touches within a few frames.
void SetQuickLoading(bool quick);

}  // namespace scenes
