// Befriending characters with food and gifts. All of it is kept by sprite id.
#include "rules/logic/base/common_steps.h"
#include "rules/table/counters.schema.h"
#include "rules/table/favor.schema.h"
#include "rules/table/food.schema.h"
#include "rules/table/social.schema.h"
#include "tarnwick/compute_unit/resource/resource_steps.h"

namespace rules::logic {
namespace {

using FavorMap = Dictionary<int64_t, Double>;
constexpr Tid kFavors = DynamicPropertyCode::NPC_FAVOR_VALUE_MAP;

double FavorOf(const ComputeUnitParam& param, const NPCFavorTable& character) {
  return EntryOf(param.GetDynamicProperty<FavorMap>(kFavors), character.tid);
}

/// Up to the character's cap. Tells the tasks that wait for a value or a stage.
void SetFavor(ComputeUnitParam& param, const NPCFavorTable& character, double favor) {
  if (character.favor_value.empty()) ThrowMissingInStep("a favour cap for character [{0}]", character.tid);
  favor = std::min<double>(favor, std::ranges::max(character.favor_value));
  param.GetOrCreateDynamicProperty<FavorMap>(kFavors)->SetItem(character.tid, favor);

  Counters().SetMax(CounterTypeCode::FAVOR_VALUE_REACHED, ToInt64(favor), nullptr, {character.tid});
  for (const int64_t stage : character.favor_stage) {
    if (favor > stage) Counters().SetMax(CounterTypeCode::FAVOR_STAGE_REACHED, 1, nullptr, {character.tid, stage});
  }
}

class CUFFavorCalculateByFood : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto& character = RequireRow<NPCFavorTable>(param.GetMemory<Tid>(role::SPRITE_ID));
    const auto& food = RequireRow<FoodInfoTable>(param.GetMemory<Tid>(role::FOOD_TID));
    if (const std::optional<double> liking = Liking(character, food)) {
      SetFavor(param, character, std::max(*liking * food.favor + FavorOf(param, character), 0.0));
    }
    return Success;
  }

  /// The best rate among the food's types, or 1 if the character minds none of them. Nothing if it dislikes one.
  static std::optional<double> Liking(const NPCFavorTable& character, const FoodInfoTable& food) {
    double best = 0;
    for (int i = 0; i < character.prefer_food.Count(); ++i) {
      if (!food.type.Contains(character.prefer_food[i])) continue;
      if (character.prefer_rate[i] <= 0) return std::nullopt;
      best = std::max(best, character.prefer_rate[i]);
    }
    return best > 0 ? best : 1;
  }
};
COMPUTE_UNIT(CUFFavorCalculateByFood, ComputeUnitCode::F_FAVOR_CALCULATE_BY_FOOD).Uses({kFavors});

/// Each gift names its character, and may also cost favour. It must come before the step that takes the gifts.
class CUFFavorCalculateByGift : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto gifts = param.GetMemory<CountMap>(role::GIFT_UID_COUNT_MAP);
    if (gifts.Empty()) return Fail();
    for (const auto& [uid, count] : gifts) {
      if (count < 0) return Fail();
      const Ref<Resource> stack = Inventory().GetResource(uid);
      const auto gift = stack ? FavorGiftInfoTable::Get(stack->Tid()) : nullptr;
      const auto character = gift ? NPCFavorTable::Get(gift->Npc) : nullptr;
      if (character) SetFavor(param, *character, FavorOf(param, *character) + gift->add_favor_value * count);
    }
    return Success;
  }
};
COMPUTE_UNIT(CUFFavorCalculateByGift, ComputeUnitCode::F_FAVOR_CALCULATE_BY_GIFT).Uses({kFavors});

/// A character digests a point a second. Once fed to the full, it refuses food until it is down to half.
class CUFFavorSatietyCalculate : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto sprite = param.GetMemory<Tid>(role::SPRITE_ID);
    if (sprite == 0) return Refuse(role::FEED_SPRITE_INVALID);
    const auto food = param.GetMemory<Tid>(role::FOOD_TID);
    if (food == 0) return Refuse(role::FEED_FOOD_INVALID);
    const auto now = param.GetMemory<int64_t>(role::TIME);
    if (now == 0) return Fail();

    const int64_t full = RequireRow<NPCFavorTable>(sprite).satiety_max;
    const auto satieties = param.GetOrCreateDynamicProperty<Counts>(DynamicPropertyCode::NPC_SATIETY_MAP);
    const auto mealTimes = param.GetOrCreateDynamicProperty<Counts>(DynamicPropertyCode::NPC_FEED_TIME_MAP);
    const int64_t afterLastMeal = EntryOf(satieties, sprite);
    const int64_t seconds = mealTimes->ContainsKey(sprite) ? (now - EntryOf(mealTimes, sprite)) / 1000 : 0;
    const int64_t satiety = afterLastMeal - std::min(seconds, afterLastMeal);
    if (afterLastMeal == full && satiety > full / 2) return Refuse(role::FEED_FORBID);

    satieties->SetItem(sprite, Clamp(satiety + RequireRow<FoodInfoTable>(food).favor_cooldown_improve, 0, full));
    mealTimes->SetItem(sprite, now);
    return Success;
  }
};
COMPUTE_UNIT(CUFFavorSatietyCalculate, ComputeUnitCode::F_FAVOR_SATIETY_CALCULATE)
    .Uses({DynamicPropertyCode::NPC_SATIETY_MAP, DynamicPropertyCode::NPC_FEED_TIME_MAP});

}  // namespace
}  // namespace rules::logic
