/*
 * Turns touches, or the left mouse button, into press, hold and release events on scene objects. A
 * pass of Process finds or creates a pointer's record, raycasts at its position and hands it to
 * ProcessTouchPress, which picks the step; a released record then leaves the table. The press step
 * stores the targets in the record, and later steps deliver to whatever targets it holds by then.
 * The static s_validP decides who gets first-touch events and points at a record, so it must be
 * cleared when that record goes. ResetDatabaseForError ends the gestures without release events.
 */
#include "input/h_input_module.h"

#include "core/tw_helper.h"
#include "input/tch_handlers.h"
#include "platform/scene/game_object.h"
#include "platform/scene/time.h"
#include "platform/ui/base_input.h"
#include "platform/ui/event_system.h"
#include "platform/ui/execute_events.h"
#include "platform/ui/raycast.h"

#include <fmt/format.h>

using pf::GameObject;
using pf::ExecuteEvents::Execute;

namespace {

pf::Handle<HInputModule>& StSlot() {
    static pf::Handle<HInputModule> h;
    return h;
}

// True when the object has an active and enabled component that makes it a reacting object.
bool IsReacting(GameObject* go) {
    // The list is borrowed and must be handed back through Release, so the loop sets a flag and
    // breaks instead of returning from inside.
    std::vector<pf::Component*>& list = pf::ExecuteEvents::detail::Acquire();
    go->GetComponents<pf::Component>(list);
    bool found = false;
    for (pf::Component* c : list) {
        if (!c->isActiveAndEnabled()) continue;
        if (dynamic_cast<IQuibTchBaseHandler*>(c) || dynamic_cast<pf::IPointerDownHandler*>(c) ||
            dynamic_cast<pf::IDragHandler*>(c)) {
            found = true;
            break;
        }
    }
    list.clear();
    pf::ExecuteEvents::detail::Release();
    return found;
}

float RealNow() {
    return static_cast<float>(pf::Time::realtimeSinceStartup());
}

}  // namespace

HInputModule* HInputModule::ST() {
    return StSlot().Get();
}

void HInputModule::Awake() {
    // The first live module keeps the slot; a later one takes it only when ST() has become null.
    // OnEnable repeats the check for a module enabled after that.
    if (!ST()) StSlot() = pf::Handle<HInputModule>(this);
    // Delayed actions that block touches raise IsDT on every step of their wait.
    TwHelper::s_onDelayTouchBlock = &HInputModule::SetDT;
}

void HInputModule::OnEnable() {
    BaseInputModule::OnEnable();
    if (!ST()) StSlot() = pf::Handle<HInputModule>(this);
}

void HInputModule::OnDestroy() {
    // The records die with the module; the valid pointer must not outlive them.
    for (int i = 0; i < pointerCount(); ++i) {
        // s_validP is shared by all instances, so it is cleared only if it points at one of this
        // module's own records.
        if (pointerAt(i) == s_validP) s_validP = nullptr;
    }
}

void HInputModule::DeactivateModule() {
    if (pf::EventSystem* es = eventSystem()) es->SetSelectedGameObject(nullptr);
}

void HInputModule::OnApplicationPause(bool paused) {
    if (paused && pointerCount() > 0) ResetDatabaseForError();
}

void HInputModule::OnApplicationFocus(bool focus) {
    if (!focus && pointerCount() > 0) ResetDatabaseForError();
}

GameObject* HInputModule::searchReactTarget(GameObject* root) {
    for (GameObject* go = root; go && pf::IsAlive(go);) {
        if (IsReacting(go)) return go;
        pf::Transform* parent = go->transform()->parent();
        go = parent ? parent->gameObject() : nullptr;
    }
    return nullptr;
}

// Used for presses. Enter, exit and up-inside checks call searchReactTarget directly, so raising
// IsDT does not disturb a gesture already under way.
GameObject* HInputModule::searchReactTargetThinkDisTch(GameObject* root) {
    return IsDT ? nullptr : searchReactTarget(root);
}

// --- per-frame pass ----------------------------------------------------------------------------

void HInputModule::Process() {
    WholeTchCnt = 0;
    BeganCnt = 0;
    EndCnt = 0;
    pf::EventSystem* es = eventSystem();
    const bool focused = !es || es->isFocused();
    if (!focused) {
        if (pointerCount() > 0) ResetDatabaseForError();
        return;
    }
    const pf::BaseInput& in = input();
    const int touches = in.touchCount();
    if (touches > 0) {
        _isMouseTch = false;
        for (int i = 0; i < touches; ++i) {
            bool pressed = false, released = false;
            PointerData* p = GetTouchPointerData(i, pressed, released);
            ProcessTouchPress(*p, pressed, released);
            // Removal waits until the release handlers have run, because they are given this
            // record.
            if (released) removeP(p);
        }
    } else {
        ProcessFakeTouches();
    }
    // While the mouse is in use, leftover finger records stay; the reset comes in the first pass
    // with neither touch nor mouse activity.
    if (touches == 0 && !_isMouseTch && pointerCount() > 0) ResetDatabaseForError();
    // Cleared last, so a block raised before the pass, or by a handler during it, covers the
    // presses that follow. To block longer, raise it again before the next pass.
    IsDT = false;
}

void HInputModule::ProcessFakeTouches() {
    _isMouseTch = false;
    const pf::BaseInput& in = input();
    // The button-up test lets the release pass through once the button is no longer held; without
    // it the record would end in a reset, with no up events.
    if (!in.GetMouseButton(0) && !in.GetMouseButtonUp(0)) return;
    bool pressed = false, released = false;
    PointerData* p = GetMousePointerData(pressed, released);
    ProcessTouchPress(*p, pressed, released);
    if (released) removeP(p);
    _isMouseTch = true;
}

PointerData* HInputModule::GetTouchPointerData(int index, bool& pressed, bool& released) {
    const pf::Touch t = input().GetTouch(index);
    bool created = false;
    PointerData* p = GetPointerData(t.fingerId, true, created);
    // A finger first seen in a later phase, its Began missed, still gets a full press because its
    // record is new.
    pressed = created || t.phase == pf::TouchPhase::Began;
    released = t.phase == pf::TouchPhase::Ended || t.phase == pf::TouchPhase::Canceled;
    if (created) p->position = t.position;
    // Taken before the position is overwritten: a move from (100,200) to (110,195) gives (10,-5).
    p->delta = pressed ? pf::Vec2(0.f) : t.position - p->position;
    p->position = t.position;
    p->button = pf::PointerButton::Left;
    // With no hit, a cancelled touch still gets its up events but cannot count as released inside
    // its press target.
    if (t.phase == pf::TouchPhase::Canceled)
        p->currentHit.Clear();
    else
        pf::RaycastFirst(p->position, p->currentHit);
    return p;
}

PointerData* HInputModule::GetMousePointerData(bool& pressed, bool& released) {
    const pf::BaseInput& in = input();
    bool created = false;
    PointerData* p = GetPointerData(MOUSE_POINTER_ID, true, created);
    const pf::Vec2 pos = in.mousePosition();
    if (created) p->position = pos;
    p->delta = pos - p->position;
    p->position = pos;
    p->scrollDelta = in.mouseScrollDelta();
    p->button = pf::PointerButton::Left;
    pf::RaycastFirst(p->position, p->currentHit);
    // A button still held when focus returns has lost its record to the reset, so the new record
    // makes it a fresh press without a button-down.
    pressed = created || in.GetMouseButtonDown(0);
    released = in.GetMouseButtonUp(0);
    return p;
}

void HInputModule::ClearSelectionFor(GameObject* hit) {
    pf::EventSystem* es = eventSystem();
    if (!es) return;
    GameObject* selecting = pf::ExecuteEvents::GetEventHandler<pf::ISelectHandler>(hit);
    // This only drops a selection that does not belong to the pressed object; it selects nothing
    // itself.
    if (selecting != es->currentSelectedGameObject()) es->SetSelectedGameObject(nullptr);
}

// A tap that begins and ends within one pass runs press and release and skips hold. After a plain
// press, the first stay or drag can come in the next pass.
void HInputModule::ProcessTouchPress(PointerData& p, bool pressed, bool released) {
    ++WholeTchCnt;
    if (pressed) processPress(p);
    if (released)
        processRelease(p);
    else if (!pressed)
        processHold(p);
}

void HInputModule::processPress(PointerData& p) {
    GameObject* hit = p.currentHit.go();
    ++BeganCnt;
    p.delta = pf::Vec2(0.f);
    p.dragging = false;
    p.pressPosition = p.position;
    p.pressHit = p.currentHit;
    ClearSelectionFor(hit);
    GameObject* target = searchReactTargetThinkDisTch(hit);
    // The raw target keeps the object hit even if nothing reacts or touch is disabled. All targets
    // are stored before OnPointerDown, so that handler may replace them, and OnFirstTchDown then
    // goes to the new press target.
    p.SetRawPressTarget(hit);
    p.SetPressTarget(target);
    p.SetDragTarget(target);
    p.SetEnterObject(hit);
    p.clickTime = RealNow();

    Execute<pf::IPointerDownHandler>(p.pressTarget(),
                                     [&](pf::IPointerDownHandler& h) { h.OnPointerDown(p); });
    // The role changes hands even when the new press has no target, so a press made under IsDT
    // still cancels the older gesture.
    if (!IsValid(p)) {
        // A new first touch takes over: the one that held the role is told it lost it.
        if (PointerData* old = s_validP) cancelValid(*old);
        // Set between the two deliveries: the cancel handlers still see the old pointer as valid,
        // OnFirstTchDown sees the new one.
        s_validP = &p;
        Execute<IFirstTchHandler>(p.pressTarget(), [&](IFirstTchHandler& h) { h.OnFirstTchDown(p); });
    }
}

// The old record keeps its targets and its dragging flag, so that finger goes on getting the
// ordinary drag, end-drag and up events.
void HInputModule::cancelValid(PointerData& old) {
    Execute<IFirstTchCancelHandler>(old.pressTarget(),
                                    [&](IFirstTchCancelHandler& h) { h.OnFirstTchCancel(old); });
    if (old.dragging) {
        Execute<IFirstTchDragHandler>(old.dragTarget(),
                                      [&](IFirstTchDragHandler& h) { h.OnFirstTchCancelDrag(old); });
    }
}

void HInputModule::processHold(PointerData& p) {
    // A resting pointer keeps its dragging flag, so its next move continues the drag without a
    // second begin. Enter and exit are not checked here; if the object under a still finger
    // changes, that shows at the next move.
    if (!p.IsPointerMoving()) {
        Execute<ITchStayHandler>(p.dragTarget(), [&](ITchStayHandler& h) { h.OnTchStay(p); });
        if (IsValid(p)) {
            Execute<IFirstTchStayHandler>(p.dragTarget(),
                                          [&](IFirstTchStayHandler& h) { h.OnFirstTchStay(p); });
        }
        return;
    }
    GameObject* hit = p.currentHit.go();
    // Raw hits are compared first, then their reacting objects. Sliding from a button's label to
    // its icon changes the hit but sends nothing, as both lead up to the button; sliding on to the
    // background sends the exit.
    if (IsValid(p) && p.enterObject() != hit) {
        GameObject* was = searchReactTarget(p.enterObject());
        GameObject* now = searchReactTarget(hit);
        GameObject* press = p.pressTarget();
        if (was != press && now == press) {
            Execute<IFirstTchEnterExitHandler>(press,
                                               [&](IFirstTchEnterExitHandler& h) { h.OnFirstTchEnter(p); });
        } else if (was == press && now != press) {
            Execute<IFirstTchEnterExitHandler>(press,
                                               [&](IFirstTchEnterExitHandler& h) { h.OnFirstTchExit(p); });
        }
        p.SetEnterObject(hit);
    }
    // The first moving pass sends OnBeginDrag and then OnTchDrag with true, but no OnDrag; the
    // second sends OnDrag and OnTchDrag with false.
    const bool dragBegin = !p.dragging;
    if (dragBegin) {
        p.dragging = true;
        Execute<pf::IBeginDragHandler>(p.dragTarget(), [&](pf::IBeginDragHandler& h) { h.OnBeginDrag(p); });
        if (IsValid(p)) {
            Execute<IFirstTchDragHandler>(p.dragTarget(),
                                          [&](IFirstTchDragHandler& h) { h.OnFirstTchBeginDrag(p); });
        }
    } else {
        Execute<pf::IDragHandler>(p.dragTarget(), [&](pf::IDragHandler& h) { h.OnDrag(p); });
    }
    Execute<ITchDragHandler>(p.dragTarget(), [&](ITchDragHandler& h) { h.OnTchDrag(p, dragBegin); });
    if (IsValid(p)) {
        Execute<IFirstTchDragHandler>(p.dragTarget(),
                                      [&](IFirstTchDragHandler& h) { h.OnFirstTchDrag(p, dragBegin); });
    }
}

// Also when the press came in the same pass.
void HInputModule::processRelease(PointerData& p) {
    // Hold is skipped in this pass, so movement that arrives together with the lift is not sent as
    // a drag; it is found in p.delta.
    GameObject* hit = p.currentHit.go();
    ++EndCnt;
    if (p.dragging) {
        Execute<pf::IEndDragHandler>(p.dragTarget(), [&](pf::IEndDragHandler& h) { h.OnEndDrag(p); });
        if (IsValid(p)) {
            Execute<IFirstTchDragHandler>(p.dragTarget(),
                                          [&](IFirstTchDragHandler& h) { h.OnFirstTchEndDrag(p); });
        }
    }
    if (IsValid(p)) {
        Execute<IFirstTchHandler>(p.pressTarget(), [&](IFirstTchHandler& h) { h.OnFirstTchUp(p); });
        GameObject* press = p.pressTarget();
        // Lifting over a child of the press target counts as inside, since the search climbs from
        // the hit to the first reacting object.
        if (press && searchReactTarget(hit) == press) {
            Execute<IFirstTchUpInsideHandler>(press,
                                              [&](IFirstTchUpInsideHandler& h) { h.OnFirstTchUpInside(p); });
        }
    }
    Execute<pf::IPointerUpHandler>(p.pressTarget(), [&](pf::IPointerUpHandler& h) { h.OnPointerUp(p); });
    p.SetRawPressTarget(nullptr);
    p.SetPressTarget(nullptr);
    p.SetDragTarget(nullptr);
    p.SetEnterObject(nullptr);
}

void HInputModule::removeP(PointerData* p) {
    // IsValid compares addresses, so a pointer left behind could match a later record and rob it
    // of OnFirstTchDown.
    if (s_validP == p) s_validP = nullptr;
    RemovePointerData(p);
}

// EndCnt is not raised here, so presses and releases counted over time need not balance. The valid
// pointer's press target is sent both the cancel and OnTchReset.
void HInputModule::ResetDatabaseForError() {
    if (PointerData* v = s_validP) {
        Execute<IFirstTchCancelHandler>(v->pressTarget(),
                                        [&](IFirstTchCancelHandler& h) { h.OnFirstTchCancel(*v); });
        if (v->dragging) {
            Execute<IFirstTchDragHandler>(v->dragTarget(),
                                          [&](IFirstTchDragHandler& h) { h.OnFirstTchCancelDrag(*v); });
        }
        s_validP = nullptr;
    }
    // Index by position: a handler must not edit the table, but reading it again is harmless.
    for (int i = 0; i < pointerCount(); ++i) {
        PointerData* p = pointerAt(i);
        Execute<ITchResetForError>(p->pressTarget(), [&](ITchResetForError& h) { h.OnTchReset(*p); });
    }
    // Emptied last, because the handlers above are given the records.
    ClearPointerTable();
}

bool HInputModule::GetOldTwoTch(PointerData*& p0, PointerData*& p1) const {
    p0 = p1 = nullptr;
    const int n = pointerCount();
    if (n < 2) return false;
    // With exactly two records p0 need not be the older one; callers that care must compare
    // clickTime.
    if (n == 2) {
        p0 = pointerAt(0);
        p1 = pointerAt(1);
        return true;
    }
    // The two smallest clickTimes; ties keep table order.
    for (int i = 0; i < n; ++i) {
        PointerData* p = pointerAt(i);
        // Clicktimes 5, 3, 4 run like this: 5 becomes p0; 3 takes p0 and pushes 5 to p1; 4
        // replaces 5 as p1, leaving 3 and 4.
        if (!p0 || p->clickTime < p0->clickTime) {
            p1 = p0;
            p0 = p;
        } else if (!p1 || p->clickTime < p1->clickTime) {
            p1 = p;
        }
    }
    return true;
}

std::string HInputModule::ToString() const {
    std::string out;
    auto name = [](GameObject* go) { return go ? go->name() : std::string("-"); };
    for (int i = 0; i < pointerCount(); ++i) {
        const PointerData* p = pointerAt(i);
        out += fmt::format(
            "id={} pos=({:.1f},{:.1f}) delta=({:.1f},{:.1f}) press=({:.1f},{:.1f}) t={:.3f} drag={} "
            "hit={} pressTarget={} dragTarget={}{}\n",
            p->pointerId, p->position.x, p->position.y, p->delta.x, p->delta.y, p->pressPosition.x,
            p->pressPosition.y, p->clickTime, p->dragging ? 1 : 0, name(p->currentHit.go()),
            name(p->pressTarget()), name(p->dragTarget()), p == s_validP ? " valid" : "");
    }
    return out;
}
