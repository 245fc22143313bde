/*
 * Rebuilds the numbering from scratch on each sort, then raises OnSort so that listeners can look
 * up their new index.
 */
#include "project/ui/layout/ui_par.h"

#include "orvanta/utility/routine_utility.h"

namespace project {

void UiPar::MarkSort() { RoutineUtility::DelayOneFrame(this, &Self::Sort, "UiPar.MarkSort"); }

void UiPar::Sort() {
  // The delayed call may arrive after destruction.
  if (IsDestroyed()) return;
  m_itemList.clear();
  for (const Ptr<IUiParItem>& item : Owner()->FindAllInChildren<IUiParItem>()) {
    // The search can also find items that name another UiPar.
    if (Same(item->ItemUiPar(), this)) m_itemList.push_back(item.Get());
  }
  OnSort.Raise();
}

int32_t UiPar::IndexOf(const IUiParItem* item) const {
  const auto at = std::ranges::find(m_itemList, item);
  return at == m_itemList.end() ? -1 : static_cast<int32_t>(at - m_itemList.begin());
}

DESCRIBE(UiPar, "Project.UI");

}  // namespace project
