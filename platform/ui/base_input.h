#pragma once
// BaseInput: what an input module reads of the platform's input. The default forwards to
// pf::Input; a test or a tool installs its own (EventSystem::SetInputOverride) to feed exact
// touch sequences, such as a press and release inside one frame.
#include "platform/base/types.h"
#include "platform/input/touch.h"

namespace pf {

class BaseInput {
public:
    virtual ~BaseInput() = default;
    virtual int touchCount() const;
    virtual Touch GetTouch(int index) const;
    virtual bool mousePresent() const;
    virtual Vec2 mousePosition() const;
    virtual Vec2 mouseScrollDelta() const;
    virtual bool GetMouseButton(int button) const;
    virtual bool GetMouseButtonDown(int button) const;
    virtual bool GetMouseButtonUp(int button) const;
};

}  // namespace pf
