#pragma once
// The program's two scenes, both built in code.
namespace scenes {

inline constexpr int LOADING = 0;  // shown first; loads MAIN behind it
inline constexpr int MAIN = 1;     // the fluid, its managers and the menus

// Registers both builders with the scene manager.
void RegisterAll();

}  // namespace scenes
