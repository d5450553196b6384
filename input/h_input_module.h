#pragma once
// HInputModule: the app's one input module. Once per frame (Process) it turns the platform's
// touches, or while no finger is down the left mouse button (pointer id 100), into pointer records
// and delivers the standard pointer-down/up and begin-drag/drag/end-drag events plus the app's
// first-touch events (tch_handlers.h).
//
// The valid pointer (s_validP) is always the most recently pressed one: a new press cancels the
// previous valid pointer's gesture (OnFirstTchCancel, and OnFirstTchCancelDrag if it was dragging)
// and takes the role over; when the valid pointer lifts, no other pointer becomes valid. OnTchStay,
// OnTchDrag and OnTchReset go to every pointer.
//
// IsDT (touch disabled) holds until the end of the next focused pass: a press made while it is set
// gets no target for its whole life. Losing focus or pausing with records left resets the table
// (cancel + OnTchReset, no up events); so does a focused pass that finds no touch and no mouse
// activity while records remain (touches whose end the platform never reported).
//
// Statics are module-wide state, main thread only. Warm passes allocate nothing.
#include "input/pointer_data.h"
#include "platform/ui/base_input_module.h"

#include <string>

namespace pf {
class GameObject;
}

class HInputModule : public pf::BaseInputModule {
public:
    static constexpr int MOUSE_POINTER_ID = 100;

    // The module instance (set when created or enabled, if not yet set); null once destroyed.
    static HInputModule* ST();

    static inline int WholeTchCnt = 0;  // records processed in this frame's pass
    static inline int BeganCnt = 0;     // presses in this frame's pass
    static inline int EndCnt = 0;       // releases in this frame's pass
    static inline bool IsDT = false;    // touch disabled

    static void SetDT() { IsDT = true; }
    static void ResetFlagDT() { IsDT = false; }
    static PointerData* GetValidP() { return s_validP; }

    int TchPCnt() const { return pointerCount(); }
    // The two oldest records: table order when there are exactly two, else by clickTime.
    bool GetOldTwoTch(PointerData*& p0, PointerData*& p1) const;
    // One line per record of the pointer table (debugging).
    std::string ToString() const;

    // The reacting object for a hit: from `root` upwards, the first object with an active and
    // enabled touch handler, pointer-down handler or drag handler.
    static pf::GameObject* searchReactTarget(pf::GameObject* root);
    static pf::GameObject* searchReactTargetThinkDisTch(pf::GameObject* root);

    void Process() override;
    bool IsModuleSupported() const override { return true; }
    void UpdateModule() override {}
    void DeactivateModule() override;

    // Cancels the valid pointer, sends OnTchReset to every record, empties the table.
    void ResetDatabaseForError();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focus) override;

private:
    static inline PointerData* s_validP = nullptr;

    void ProcessTouchPress(PointerData& p, bool pressed, bool released);
    void processPress(PointerData& p);
    void processHold(PointerData& p);  // still down: a move or a stay
    void processRelease(PointerData& p);
    void cancelValid(PointerData& old);
    void ProcessFakeTouches();
    PointerData* GetTouchPointerData(int index, bool& pressed, bool& released);
    PointerData* GetMousePointerData(bool& pressed, bool& released);
    void removeP(PointerData* p);
    bool IsValid(const PointerData& p) const { return s_validP == &p; }
    void ClearSelectionFor(pf::GameObject* hit);

    bool _isMouseTch = false;
};
