#pragma once
// The scene layer in one include.
//
// Index
//   object.h          Object, instance ids, Destroy / DestroyImmediate, IsAlive, Handle<T>
//   component.h       Component and its lifecycle hooks, StartTask
//   game_object.h     GameObject: tree, tags, activation, components, searches,
//                     FindObjectOfType, DontDestroyOnLoad
//   transform.h       Transform: local TRS, world matrices, SetParent, siblings
//   rect_transform.h  RectTransform: anchors, pivot, anchored position, size delta, corners
//   task.h            Task coroutines and WaitFrame / WaitSeconds / WaitRealSeconds / WaitUntil
//   clock.h, time.h   Clock, RealClock, VirtualClock; Time
//   random.h          Random with an injectable source
//   scene_manager.h   SceneManager, AsyncOperation
//   application.h     Application settings and events
//   engine.h          Engine: Init / Step / Shutdown and the phase hooks
#include "platform/scene/application.h"
#include "platform/scene/clock.h"
#include "platform/scene/component.h"
#include "platform/scene/engine.h"
#include "platform/scene/game_object.h"
#include "platform/scene/object.h"
#include "platform/scene/random.h"
#include "platform/scene/rect_transform.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/task.h"
#include "platform/scene/time.h"
#include "platform/scene/transform.h"
