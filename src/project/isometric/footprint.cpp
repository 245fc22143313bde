/*
 * Keeps the register of footprints in two static lists, where entries at the same index belong to
 * the same footprint. Register and UnRegister must therefore change both lists together.
 */
#include "project/isometric/footprint.h"

namespace project {

void IBuildMultipleGridForIsometric::Register(Ptr<IBuildMultipleGridForIsometric> footprint) {
  if (!footprint) return;
  // A footprint registered twice is listed once and raises OnObjectAdd once.
  if (std::ranges::any_of(s_ObjectList, [&](const auto& each) { return Same(each, footprint); })) return;
  s_ObjectList.emplace_back(footprint);
  s_ComponentList.push_back({Weak<Component>(As<Component>(footprint.Get())), footprint.Get()});
  OnObjectAdd.Raise(footprint);
}

void IBuildMultipleGridForIsometric::UnRegister(Ptr<IBuildMultipleGridForIsometric> footprint) {
  if (!footprint) return;
  // Walks from the back, so that an erase leaves the remaining indices valid.
  for (size_t index = s_ObjectList.size(); index-- > 0;) {
    if (!Same(s_ObjectList[index], footprint)) continue;
    s_ObjectList.erase(s_ObjectList.begin() + static_cast<ptrdiff_t>(index));
    s_ComponentList.erase(s_ComponentList.begin() + static_cast<ptrdiff_t>(index));
  }
  OnObjectRemove.Raise(footprint);
}

}  // namespace project
