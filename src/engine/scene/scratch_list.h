#pragma once

#include "engine/scene/component.h"

namespace engine {

/// An emptied list of components, kept for the next change of activity, so that showing and hiding objects, and
/// placing a scene's roots, allocate nothing once the lists have grown. A hook that changes another object's activity
/// meanwhile takes a list of its own. Main thread, or whichever thread builds the trees.
class ScratchList {
 public:
  ScratchList();
  ~ScratchList();
  ScratchList(const ScratchList&) = delete;
  ScratchList& operator=(const ScratchList&) = delete;

  std::vector<Ref<Component>>& operator*() { return m_List; }

 private:
  std::vector<Ref<Component>> m_List;
};

}  // namespace engine
