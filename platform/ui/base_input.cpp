/*
 * Answers each query of the default input source by asking the static Input at the moment of the
 * call; nothing is cached here, so a subclass that overrides one query still gets live answers for
 * the others.
 */
#include "platform/ui/base_input.h"

#include "platform/input/input.h"

namespace pf {

int BaseInput::touchCount() const { return Input::touchCount(); }
Touch BaseInput::GetTouch(int index) const { return Input::GetTouch(index); }
bool BaseInput::mousePresent() const { return Input::mousePresent(); }
Vec2 BaseInput::mousePosition() const { return Input::mousePosition(); }
Vec2 BaseInput::mouseScrollDelta() const { return Input::mouseScrollDelta(); }
bool BaseInput::GetMouseButton(int b) const { return Input::GetMouseButton(b); }
bool BaseInput::GetMouseButtonDown(int b) const { return Input::GetMouseButtonDown(b); }
bool BaseInput::GetMouseButtonUp(int b) const { return Input::GetMouseButtonUp(b); }

}  // namespace pf
