// The parent may fire again only once `cd` ms have passed since its last fire, or its last end.
#include "fight_scene/ability/ability.h"
#include "fight_scene/ability/fight_limit.h"
#include "fight_scene/drawer_attributes.h"
#include "orvanta/time/time.h"

namespace fight_scene::limit {

class FightLimitCd : public FightLimit {
  REFLECTED(FightLimitCd);

 public:
  enum class Mode : int32_t { Start = 0, Over = 1 };

  Mode mode = Mode::Start;
  uint32_t cd = 0;

  // With cd 500 and a fire at 1000, a check at 1400 gives 400 and refuses, and one at 1500 passes.
  // An effect that has never fired has time 0, so it passes once the clock has reached cd.
  bool Check() override {
    int64_t reference;
    if (auto ability = As<container::Ability>(Parent())) {
      reference = mode == Mode::Start ? ability->FireTime() : ability->OverTime();
    } else if (auto effect = ParentEffect()) {
      reference = mode == Mode::Start ? effect->FireTime() : effect->OverTime();
    } else {
      // Any other parent, or none, has no time to measure from here, so the limit refuses.
      return false;
    }
    // An effect's fire time can lie just ahead of the clock; the signed difference is then
    // negative and refuses even with cd 0.
    return orvanta::Time::NowMillisecond() - reference >= static_cast<int64_t>(cd);
  }
};

DESCRIBE(FightLimitCd, "Fight.Limit")
    .With(fight_scene::drawer::DisallowMultipleAttribute{})
    .With(fight_scene::drawer::ParentLimitAttribute{{"Fight.Container.Ability", "Fight.Effect.FightEffect"}})
    .Field(FIELD(mode))
    .Field(FIELD(cd));
DESCRIBE_ENUM(FightLimitCd::Mode, "Fight.Limit.FightLimitCd", Start, Over);

}  // namespace fight_scene::limit
