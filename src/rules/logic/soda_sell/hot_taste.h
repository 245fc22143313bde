// At any time one taste may be hot, and sell with a bonus. See docs/game/trade.md.
#pragma once

#include "rules/common.h"
#include "rules/logic/base/common_steps.h"

namespace rules::logic {

/// A taste tag and a row of HotSellBonusTable; 0 for none.
struct HotTaste {
  Tid taste = 0;
  Tid bonus = 0;
};

/// The two global properties that keep one.
struct HotTasteSlot {
  HotTaste Read(const ComputeUnitParam& param) const {
    return {ValueOf(param.GetDynamicProperty<Int64>(taste)), ValueOf(param.GetDynamicProperty<Int64>(bonus))};
  }
  void Write(ComputeUnitParam& param, HotTaste hot) const {
    param.SetDynamicProperty(taste, hot.taste);
    param.SetDynamicProperty(bonus, hot.bonus);
  }

  Tid taste;
  Tid bonus;
};

/// Drawn at each flush.
inline constexpr HotTasteSlot kAutomaticHotTaste{DynamicPropertyCode::G_SODA_SELL_HOT_TASTE_AUTO_FLUSH_TASTE_TID,
                                                 DynamicPropertyCode::G_SODA_SELL_HOT_TASTE_AUTO_FLUSH_BONUS_TID};
/// Set by a card. While it lasts, the automatic one does not count.
inline constexpr HotTasteSlot kManualHotTaste{DynamicPropertyCode::G_SODA_SELL_HOT_TASTE_MANUAL_FLUSH_TASTE_TID,
                                              DynamicPropertyCode::G_SODA_SELL_HOT_TASTE_MANUAL_FLUSH_BONUS_TID};
/// Those that can be drawn, in the order of their unlocking.
inline constexpr Tid kUnlockedTastes = DynamicPropertyCode::G_SODA_SELL_UNLOCKED_TASTE;

}  // namespace rules::logic
