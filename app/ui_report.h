#pragma once
// --ui-report FILE: the run shows every menu page and every dialog in every language of the table,
// one after the other, measures what is on screen and writes it as JSON, then quits:
//   labels   every visible label: language, page, object path, text, its box in UI units, the
//            size it is drawn at and whether it fits the box (nothing cut, no word broken inside)
//   targets  every visible touch target (buttons, settings cells, dialog buttons): its size in dp
//            (density-independent pixels, 160 a inch)
// It is how the tests check that every text fits and every target is large enough on each device
// preset. Main thread only.
#include <string>

struct MainUiScene;

// Adds the reporting component to the main scene's UI; it starts in the scene's first frame.
void AddUiReporter(const MainUiScene& ui, std::string path);
