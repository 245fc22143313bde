// The soda in the player's bag, which fills or drains by itself at a speed that the scene sets.
#include "rules/base/absence.h"
#include "rules/logic/base/common_steps.h"
#include "rules/table/dungeons.schema.h"
#include "rules/table/islands.schema.h"
#include "rules/table/scenes.schema.h"
#include "rules/table/soda_making.schema.h"

namespace rules::logic {
namespace {

constexpr Tid kBagSoda = DynamicPropertyCode::G_SODA_FOR_BAG;
/// The signed fraction of a unit that one run leaves to the next.
constexpr Tid kSodaCarry = DynamicPropertyCode::F_GLOBAL_PLAYER_SODA_CONSUME;

/// Each run books the whole units since the wait began, and waits for the next one. The step ends when the bag is full,
/// or nothing changes any more.
class CUFGlobalSodaHandleForAutoForBag : public ComputeUnit {
  /// In units an hour, as all speeds here.
  static constexpr double kStandstill = 1e-5f;

  // Works in rounds. A run that finds no wait begins one, and a later run books the time since
  // then and begins the next. Running keeps the step alive until Stop ends it.
  Status Run(ComputeUnitParam& param) override {
    const Ref<Int64> soda = param.GetDynamicProperty<Int64>(kBagSoda);
    if (!soda || ValueOf(param.GetDynamicProperty<Boolean>(DynamicPropertyCode::F_GLOBAL_PLAYER_STOP_SODA_ADD))) {
      // The fraction is dropped, so it does not count once filling is allowed again.
      param.SetDynamicProperty(kSodaCarry, 0.0);
      return Stop(param);
    }
    const auto bag = BagSodaCapacityTable::Get(TidIn(param, DynamicPropertyCode::G_SODA_CAPACITY_ID_FOR_BAG));
    const int64_t capacity = bag ? bag->capacity : 0;
    const double speed = Speed(param, capacity);
    // Also keeps WaitFor from dividing by a speed of nearly zero. The carry is left as it is.
    if (std::abs(speed) < kStandstill) return Stop(param);

    const double carry = ValueOf(param.GetDynamicProperty<Double>(kSodaCarry));
    // The product is negative when the carry was gathered in the other direction, such as 0.4 left
    // from filling when the speed is now -50. The old fraction is then dropped and a wait for one
    // whole unit begins.
    const bool turned = speed * carry < 0;
    if (turned || param.flowRunning->StartTime()->Value() == 0) {
      param.SetDynamicProperty(kSodaCarry, 0.0);
      return WaitFor(param, turned ? 1 : 1 - carry, speed);
    }
    // The time is in milliseconds and the speed in units an hour. At 120 an hour, 45,000 ms add
    // 1.5 to the carry.
    return Book(param, *soda, capacity, carry + speed * TimeInGame(param) / 3'600'000, speed);
  }

  static Status Book(ComputeUnitParam& param, Int64& soda, int64_t capacity, double change, double speed) {
    // TimeInGame has already counted the skipped time. Left standing, it would be counted again in
    // the next round.
    param.flowRunning->SkipDuration()->SetValue(0);
    double rest = change;
    if (const int64_t units = ToInt64(change); units != 0) {
      const int64_t level = SaturatingAdd(soda.Value(), units);
      // A bag that reaches its capacity is cut to it, loses the fraction and ends the step.
      if (level >= capacity) {
        soda.SetValue(capacity);
        param.SetDynamicProperty(kSodaCarry, 0.0);
        return Stop(param);
      }
      rest = units < soda.Value() ? change - units : 0;
      // Draining stops at 0: 2 units less 3 is stored as 0. An empty bag does not end the step,
      // which goes on waiting.
      soda.SetValue(std::max<int64_t>(level, 0));
    }
    param.SetDynamicProperty(kSodaCarry, rest);
    // Waits only for what is missing to the next whole unit: a rest of 0.25 in either direction
    // leaves 0.75.
    return WaitFor(param, 1 - std::abs(rest), speed);
  }

  static Status WaitFor(ComputeUnitParam& param, double units, double speed) {
    param.flowRunning->StartTime()->SetValue(param.nowMillisecond);
    // In milliseconds: 0.75 units at 50 an hour take 54,000. Draining gives a negative quotient,
    // hence the absolute value.
    param.flowRunning->Duration()->SetValue(ToInt64(std::abs(std::floor(units / speed * 3600 * 1000))));
    return Running;
  }

  static Status Stop(ComputeUnitParam& param) {
    // A start of 0 is how Run recognises that no wait is under way.
    param.flowRunning->StartTime()->SetValue(0);
    param.flowRunning->Duration()->SetValue(0);
    return Success;
  }

  /// Since the wait began, less the time for which the player was logged out.
  static int64_t TimeInGame(const ComputeUnitParam& param) {
    const int64_t start = param.flowRunning->StartTime()->Value();
    return param.nowMillisecond - start + param.flowRunning->SkipDuration()->Value() - Absence::s_Last.After(start);
  }

  static double Speed(ComputeUnitParam& param, int64_t capacity) {
    const auto scene = SceneTable::Get(CurrentScene(param));
    const bool aboard = ValueOf(param.GetDynamicProperty<Boolean>(DynamicPropertyCode::G_GLOBAL_PLAYER_IN_BOARD));
    // Without a scene only the percentage speed counts. Both scene speeds are used with the sign
    // they have in the table.
    const double ofScene = !scene ? 0 : aboard ? scene->soda_add_speed : scene->soda_reduce_speed;
    const auto percentPerSecond =
        param.GetOrCreateDynamicProperty<Double>(DynamicPropertyCode::BAG_SODA_PERCENT_VELOCITY);
    // Turns percent of the capacity per second into units an hour: 0.5 percent of 200 is 1 unit a
    // second, or 3600 an hour.
    return ofScene + percentPerSecond->Value() * capacity * (3600 / 100);
  }

  // The innermost place wins: a dungeon before an indoor scene, and that before the island. The
  // result is 0 when none of them gives a scene.
  static Tid CurrentScene(const ComputeUnitParam& param) {
    if (const Tid dungeon = TidIn(param, DynamicPropertyCode::G_DUNGEON))
      return RequireRow<DungeonTable>(dungeon).scene;
    if (const Tid indoors = TidIn(param, DynamicPropertyCode::G_INDOOR_SCENE_TID)) return indoors;
    const auto island = IslandTable::Get(TidIn(param, DynamicPropertyCode::G_ISLAND));
    return island ? island->scene : 0;
  }

  static Tid TidIn(const ComputeUnitParam& param, Tid property) {
    return ValueOf(param.GetDynamicProperty<Int64>(property));
  }
};
COMPUTE_UNIT(CUFGlobalSodaHandleForAutoForBag, ComputeUnitCode::F_GLOBAL_SODA_HANDLE_FOR_AUTO_FOR_BAG)
    .Uses({kBagSoda, kSodaCarry, DynamicPropertyCode::G_SODA_CAPACITY_ID_FOR_BAG,
           DynamicPropertyCode::BAG_SODA_PERCENT_VELOCITY, DynamicPropertyCode::F_GLOBAL_PLAYER_STOP_SODA_ADD,
           DynamicPropertyCode::G_DUNGEON, DynamicPropertyCode::G_INDOOR_SCENE_TID, DynamicPropertyCode::G_ISLAND,
           DynamicPropertyCode::G_GLOBAL_PLAYER_IN_BOARD});

}  // namespace
}  // namespace rules::logic
