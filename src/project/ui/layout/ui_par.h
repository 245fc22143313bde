// Item views that know their place among the visible views of one parent.
#pragma once

#include "project/common.h"

namespace project {

class UiPar;

/// An item view's number giver; it names the UiPar that numbers it.
struct IUiParItem {
  virtual ~IUiParItem() = default;
  virtual Ptr<UiPar> ItemUiPar() const = 0;
};

/// The parent of a list's item views. It numbers the active views that name it, depth first, a frame after they come
/// or go.
class UiPar : public Component {
  REFLECTED(UiPar);

 public:
  /// After a renumbering.
  Event<> OnSort;

  /// Queues one renumbering more for the next frame.
  void MarkSort();
  void Sort();
  /// -1 when it has no number.
  int32_t IndexOf(const IUiParItem* item) const;

 private:
  std::vector<const IUiParItem*> m_itemList;
};

}  // namespace project
