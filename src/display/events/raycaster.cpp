#include "display/events/raycaster.h"

namespace display {
namespace {

/// Never destroyed: raycasters that outlive main still leave it.
std::vector<Raycaster*>& Raycasters() {
  static auto& raycasters = *new std::vector<Raycaster*>;
  return raycasters;
}

}  // namespace

std::vector<RaycastHit> Raycaster::CastAll(Vec2 screenPoint) {
  std::vector<RaycastHit> hits;
  for (Raycaster* raycaster : Raycasters()) raycaster->Raycast(screenPoint, hits);
  for (RaycastHit& hit : hits) {
    if (std::isnan(hit.rank.nearness)) hit.rank.nearness = 0;  // it would upset the sort
  }
  std::ranges::stable_sort(hits, std::greater(), &RaycastHit::rank);
  return hits;
}

void Raycaster::SetCasting(bool casting) {
  std::erase(Raycasters(), this);
  if (casting) Raycasters().push_back(this);
}

}  // namespace display
