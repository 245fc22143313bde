// The game's limits that others read: the buff display shows how many attacks a buff has left.
#pragma once

#include "fight_scene/ability/fight_limit.h"
#include "fight_scene/fight.h"
#include "project/common.h"

namespace project {

/// Ends its buff once the holder has attacked `times` times.
class FightLimitBuffLifeForTimes : public fight_scene::limit::FightLimit, public fight_scene::IAttack {
  REFLECTED(FightLimitBuffLifeForTimes);

 public:
  uint32_t times = 10;

  int64_t RemainTimes() const { return std::max<int64_t>(static_cast<int64_t>(times) - m_FiredTimes, 0); }
  /// Raised at the end of each attack, before the buff is removed.
  Event<> TimesChangeEvent;

  bool Check() override { return true; }
  void AttackBegin(Ptr<fight_scene::Fight>) override { ++m_FiredTimes; }
  void AttackEnd(Ptr<fight_scene::Fight>) override;

 protected:
  void Initialize() override { m_FiredTimes = 0; }
  void Dispose() override { TimesChangeEvent.Clear(); }

 private:
  int64_t m_FiredTimes = 0;
};

}  // namespace project
