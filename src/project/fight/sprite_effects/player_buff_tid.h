#pragma once

#include "fight_scene/ability/fight_effect.h"
#include "project/common.h"

namespace project {

/// Marks a player buff built from the tables: its buff row and, for a food buff, its food row. Carries no behaviour.
class FightBuffEffectPlayerBuffTid : public fight_scene::effect::FightEffect {
  REFLECTED(FightBuffEffectPlayerBuffTid);

 public:
  int64_t Tid() const { return m_Tid; }
  void SetTid(int64_t tid) { m_Tid = tid; }
  /// 0 for a buff that does not come from food.
  int64_t Food() const { return m_Food; }
  void SetFood(int64_t food) { m_Food = food; }

 protected:
 private:
  int64_t m_Tid = 0;
  int64_t m_Food = 0;
};

}  // namespace project
