// What a request's flows change on the ground: stacks laid down, and scenes that start anew. The units only note
// them; the role keeps them in the scene and pushes them once the request holds.
#pragma once

#include "rules/protobuf/net_scene.pb.h"

namespace server {

/// One change to the ground: a scene whose state starts anew (`resetScene`), or else a drop.
struct GroundChange {
  Tid resetScene = 0;
  pb::net_scene_resource_change drop;
};

/// What the drop and reset units of the running request have noted, in their order. A drop's scene id of 0 stands
/// for the scene that the role fetched last. Only the worker of the role's process writes it, while the role waits
/// for that worker.
class LaidDrops {
 public:
  static void Add(pb::net_scene_resource_change drop);
  /// Every sprite of the scene back, and nothing lying there.
  static void Reset(Tid sceneTid);
  /// How many there are now: a mark to go back to.
  static size_t Count();
  /// Forgets those laid since the mark, by a flow that failed afterwards.
  static void ForgetSince(size_t mark);
  static std::vector<GroundChange> Take();
};

}  // namespace server
