// The placement objects of a scene: where the story puts its characters at each of its steps.
#pragma once

#include "engine/scene/component.h"
#include "project/common.h"

namespace project {

/// One character; its children hold its placements, in story order.
class StoryNpcTransform : public Component {
  REFLECTED(StoryNpcTransform);

 public:
  int64_t npc = 0;
};

/// Where and how the character stands while the story is at a task.
class StoryNpcTransformChild : public Component {
  REFLECTED(StoryNpcTransformChild);

 public:
  int64_t task = 0;
  bool show = true;
  bool modify = false;
};

}  // namespace project
