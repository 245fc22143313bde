// Stacks that a request's flows lay on the ground. The units only note them; the role keeps them in the scene and
// pushes them once the request holds.
#pragma once

#include "project/protobuf/net_scene.pb.h"

namespace server {

/// What the drop units of the running request have laid, in their order. A scene id of 0 stands for the scene that
/// the role fetched last. Only the worker of the role's process writes it, while the role waits for that worker.
class LaidDrops {
 public:
  static void Add(pb::net_scene_resource_change drop);
  /// How many there are now: a mark to go back to.
  static size_t Count();
  /// Forgets those laid since the mark, by a flow that failed afterwards.
  static void ForgetSince(size_t mark);
  static std::vector<pb::net_scene_resource_change> Take();
};

}  // namespace server
