// What the talk window's renderers and triggers share: the window's controller and printer, and the ids they read.
#pragma once

#include "binding/base/input.h"
#include "binding/base/value_types.h"
#include "binding/renderer/renderer.h"
#include "project/talk_window/talk_controller.h"

namespace project {

/// The talk window's controller. Without one it logs that there is none, and gives none.
inline Ptr<TalkController> RequireTalkController() {
  const Ptr<TalkController> controller = TalkController::Instance();
  if (!controller) Log::Error("对话控制器不存在");
  return controller;
}

/// A talk, task or sprite id; 0 while its input has none.
inline int64_t IdOf(const Input<Int64>& input) { return input.Value() ? input->Value() : 0; }

/// A renderer of the talk window that shows ids of talks, tasks or sprites (`Shown`), and executes whenever one of its
/// relied inputs changes. A leaf says in Execute what it has the controller do.
template <class Shown = Int64>
using TalkRenderer = WithSourceType<WatchingRenderer, Shown>;

}  // namespace project
