/*
 * Keeps the unordered list of drawables that may show and tests bounds against a view. Listing and
 * unlisting take constant time through each one's slot.
 */
#include "display/render/drawable.h"

namespace display {
namespace {

/// Never destroyed: drawables may outlive any static.
std::vector<Drawable*>& ListedDrawables() {
  static auto* drawables = new std::vector<Drawable*>;
  return *drawables;
}

}  // namespace

bool View::Sees(const Bounds& worldBounds) const {
  const Vec3 low = worldBounds.Min(), high = worldBounds.Max();
  return high.x >= area.x && low.x <= area.x + area.width && high.y >= area.y && low.y <= area.y + area.height;
}

std::span<Drawable* const> Drawable::Listed() { return ListedDrawables(); }

void Drawable::SetListed(bool listed) {
  if (listed == IsListed()) return;
  static uint64_t listings = 0;
  m_ListingNumber = listed ? ++listings : 0;

  std::vector<Drawable*>& all = ListedDrawables();
  if (listed) {
    m_Slot = all.size();
    all.push_back(this);
  } else {
    // The last entry fills the gap and takes over its slot; when it is this one, nothing moves.
    all[m_Slot] = all.back();
    all[m_Slot]->m_Slot = m_Slot;
    all.pop_back();
  }
}

}  // namespace display
