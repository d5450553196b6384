#pragma once
// UITchCatcher: an empty first-touch handler. It makes its object a reacting object, so touches on
// it stop there instead of falling through to the whole-screen area.
#include "input/tch_handlers.h"
#include "platform/scene/component.h"

class UITchCatcher : public pf::Component, public IFirstTchHandler, public IFirstTchCancelHandler {
public:
    void OnFirstTchDown(PointerData&) override {}
    void OnFirstTchUp(PointerData&) override {}
    void OnFirstTchCancel(PointerData&) override {}
};
