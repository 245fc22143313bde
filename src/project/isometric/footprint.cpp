#include "project/isometric/footprint.h"

namespace project {

void IBuildMultipleGridForIsometric::Register(Ptr<IBuildMultipleGridForIsometric> footprint) {
  if (!footprint) return;
  if (std::ranges::any_of(s_ObjectList, [&](const auto& each) { return Same(each, footprint); })) return;
  s_ObjectList.emplace_back(footprint);
  OnObjectAdd.Raise(footprint);
}

void IBuildMultipleGridForIsometric::UnRegister(Ptr<IBuildMultipleGridForIsometric> footprint) {
  if (!footprint) return;
  std::erase_if(s_ObjectList, [&](const auto& each) { return Same(each, footprint); });
  OnObjectRemove.Raise(footprint);
}

}  // namespace project
