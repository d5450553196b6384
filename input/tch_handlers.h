#pragma once
// The app's touch handler interfaces. All of them extend the marker IQuibTchBaseHandler, so an
// object carrying any of them is a "reacting object" for the input module's target search.
//
// First-touch events (IFirstTch...) are delivered only for the pointer the input module holds as
// valid, the most recently pressed one; the ITch... events are delivered for every pointer.
// Every method takes the record of the pointer concerned; a handler may re-target the pointer
// (pressTarget / dragTarget), and all later events of that pointer go to the new objects.
#include "input/pointer_data.h"
#include "platform/ui/event_handlers.h"

class IQuibTchBaseHandler : public virtual pf::IEventSystemHandler {};

class IFirstTchHandler : public virtual IQuibTchBaseHandler {
public:
    virtual void OnFirstTchDown(PointerData& p) = 0;
    virtual void OnFirstTchUp(PointerData& p) = 0;
};

class IFirstTchCancelHandler : public virtual IQuibTchBaseHandler {
public:
    virtual void OnFirstTchCancel(PointerData& p) = 0;
};

class IFirstTchEnterExitHandler : public virtual IQuibTchBaseHandler {
public:
    virtual void OnFirstTchEnter(PointerData& p) = 0;
    virtual void OnFirstTchExit(PointerData& p) = 0;
};

class IFirstTchUpInsideHandler : public virtual IQuibTchBaseHandler {
public:
    virtual void OnFirstTchUpInside(PointerData& p) = 0;
};

class IFirstTchDragHandler : public virtual IQuibTchBaseHandler {
public:
    virtual void OnFirstTchBeginDrag(PointerData& p) = 0;
    virtual void OnFirstTchDrag(PointerData& p, bool isBegin) = 0;
    virtual void OnFirstTchEndDrag(PointerData& p) = 0;
    virtual void OnFirstTchCancelDrag(PointerData& p) = 0;
};

class IFirstTchStayHandler : public virtual IQuibTchBaseHandler {
public:
    virtual void OnFirstTchStay(PointerData& p) = 0;
};

class ITchStayHandler : public virtual IQuibTchBaseHandler {
public:
    virtual void OnTchStay(PointerData& p) = 0;
};

class ITchDragHandler : public virtual IQuibTchBaseHandler {
public:
    virtual void OnTchDrag(PointerData& p, bool isBegin) = 0;
};

class ITchResetForError : public virtual IQuibTchBaseHandler {
public:
    virtual void OnTchReset(PointerData& p) = 0;
};
