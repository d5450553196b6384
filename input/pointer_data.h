#pragma once
// PointerData: the app's name for the UI event system's pointer record. Field meanings are those
// of pf::PointerEventData: pointerId (finger id; 100 for the left mouse button), position, delta,
// pressPosition, clickTime (real seconds), dragging, currentHit, pressHit and the targets
// rawPressTarget, pressTarget (assigning it keeps the previous one as lastPressTarget),
// dragTarget and enterObject.
#include "platform/ui/pointer_event_data.h"

using PointerData = pf::PointerEventData;
