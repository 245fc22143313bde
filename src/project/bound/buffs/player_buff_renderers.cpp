// The player's buffs from the tables: one for the scene it is in, and one for the food it ate last.
#include "binding/base/data_consumer.h"
#include "binding/base/input.h"
#include "binding/renderer/renderer.h"
#include "engine/scene/scene_object.h"
#include "fight_scene/ability/buff.h"
#include "fight_scene/ability/fight_effect.h"
#include "fight_scene/ability/fight_limit.h"
#include "fight_scene/asset/nodes_asset.h"
#include "fight_scene/fight.h"
#include "orvanta/time/time.h"
#include "orvanta/utility/routine_utility.h"
#include "project/fight/limit/game_limits.h"
#include "project/fight/sprite/sprite_player.h"
#include "project/fight/sprite_effects/player_buff_tid.h"
#include "project/scene/scene_tid.h"
#include "rules/fight/attribute_set.h"
#include "rules/table/buffs.schema.h"
#include "rules/table/fight.schema.h"
#include "rules/table/food.schema.h"
#include "rules/table/scenes.schema.h"

namespace project {

using fight_scene::container::Buff;
using fight_scene::effect::FightEffect;

namespace {

constexpr std::string_view kAdditionForSelf = "Project.Fight.Effect.FightEffectAttributeAdditionForSelf";

/// The food of a buff that the tables gave: 0 for the scene's, none for a buff from elsewhere.
std::optional<int64_t> FoodOf(const Buff& buff) {
  for (const Ref<FightEffect>& effect : buff.Effects()) {
    if (const Ptr<FightBuffEffectPlayerBuffTid> tag = As<FightBuffEffectPlayerBuffTid>(effect)) return tag->Food();
  }
  return std::nullopt;
}

void SetInteger(FightEffect& effect, std::string_view name, int64_t value) {
  if (const FieldInfo* field = effect.GetTypeInfo().FindField(name)) *static_cast<int64_t*>(field->In(effect)) = value;
}

}  // namespace

/// Gives the player the buff of the scene it is in and the buff of the food it ate last, built from the buff tables.
/// Disposing it takes every buff from the player.
class DRPlayerBuffHandle : public SourceRenderer<Int64> {
  REFLECTED(DRPlayerBuffHandle);

 public:
  Weak<SpritePlayer> spritePlayer;
  Input<Int64> foodTidDataProvider;
  /// Server ms.
  Input<Int64> foodEatTimeDataProvider;

 protected:
  void Initialize() override {
    ApplySceneBuff();
    Watch(foodTidDataProvider, foodEatTimeDataProvider);
  }
  void OnValueChange() override { Execute(); }
  void Dispose() override {
    const Ptr<SpritePlayer> player = spritePlayer;
    const Ptr<fight_scene::Fight> fight = player ? player->Fight() : nullptr;
    if (!fight) return;
    const std::vector<Ref<Buff>> buffs = fight->BuffList();
    for (auto each = buffs.rbegin(); each != buffs.rend(); ++each) (*each)->RemoveFromTarget();
  }
  void Execute() override { ApplyFoodBuff(); }

 private:
  Ptr<fight_scene::Fight> PlayerFight() const {
    const Ptr<SpritePlayer> player = spritePlayer;
    return player ? player->Fight() : nullptr;
  }
  /// Last first, those whose food the test picks.
  void RemoveTableBuffs(const std::function<bool(int64_t food)>& picks) {
    const Ptr<fight_scene::Fight> fight = PlayerFight();
    if (!fight) return;
    const std::vector<Ref<Buff>> buffs = fight->BuffList();
    for (auto each = buffs.rbegin(); each != buffs.rend(); ++each) {
      const std::optional<int64_t> food = FoodOf(**each);
      if (food && picks(*food)) (*each)->RemoveFromTarget();
    }
  }
  Ref<Buff> Template(int64_t nodeId) const {
    const Ptr<SpritePlayer> player = spritePlayer;
    if (!player || !player->buff) return nullptr;
    const Ptr<Buff> node = As<Buff>(player->buff->GetNode(static_cast<uint32_t>(nodeId)));
    return node ? Cast<Buff>(node->Clone()) : nullptr;
  }

  void ApplySceneBuff() {
    RemoveTableBuffs([](int64_t food) { return food == 0; });
    const Ptr<SpritePlayer> player = spritePlayer;
    Ptr<SceneTid> marker;
    for (const Weak<SceneTid>& each : SceneTid::Instances()) {
      if (each && Same(each->GetScene(), GetScene())) {
        marker = each;
        break;
      }
    }
    // A scene without a buff has nothing to wait for.
    const RowPtr<SceneTable> scene = marker ? SceneTable::Get(marker->sceneTid) : nullptr;
    if (marker && (!scene || scene->buff == 0)) return;
    if (!marker || !player || !Same(player->GetScene(), GetScene())) {
      // The scene's marker or its player may come later.
      return RoutineUtility::DelayOneFrame(this, [this] { ApplySceneBuff(); }, "SceneTid.ApplySceneBuff");
    }
    const RowPtr<PlayerFightBuffTable> row = PlayerFightBuffTable::Get(scene->buff);
    const Ref<Buff> buff = row ? Template(row->buff) : nullptr;
    if (!buff) return;
    uint32_t highest = 0;
    for (const Ref<Buff>& each : player->Fight()->BuffList()) highest = std::max(highest, each->id);
    buff->id = highest + 1;
    Build(*buff, *row, 0);
    buff->AddToTarget(player->Fight());
  }

  void ApplyFoodBuff() {
    RemoveTableBuffs([](int64_t food) { return food != 0; });
    const Ptr<fight_scene::Fight> fight = PlayerFight();
    const RowPtr<FoodInfoTable> food = FoodInfoTable::Get(foodTidDataProvider.Or(0));
    if (!fight || !food || food->buff == 0) return;
    const RowPtr<PlayerFightBuffTable> row = PlayerFightBuffTable::Get(food->buff);
    if (!row) return;
    const int64_t now = Time::NowMillisecond(), eaten = foodEatTimeDataProvider.Or(0);
    if (row->life > 0 && now - eaten >= row->life * 1000) return;  // worn off
    const Ref<Buff> buff = Template(row->buff);
    if (!buff) return;
    Build(*buff, *row, food->tid);
    // It ends `life` seconds after eating; without a life the duration is not positive, and there is no end.
    buff->SetDuration(row->life * 1000 + eaten - now);
    buff->AddToTarget(fight);
  }

  /// Dresses a copy of a template by its row: its duration, its attribute additions, its use limits and its tag.
  static void Build(Buff& buff, const PlayerFightBuffTable& row, int64_t food) {
    uint32_t top = 0;
    for (const Ref<FightEffect>& effect : buff.Effects()) {
      top = std::max(top, effect->id);
      for (const auto& limit : effect->Limits()) top = std::max(top, limit->id);
    }
    buff.SetDuration(row.life < 1 ? 0 : row.life * 1000);

    const RowPtr<FightAttributeTable> attributes = FightAttributeTable::Get(row.attribute);
    const TypeInfo* addition = TypeRegistry::Find(kAdditionForSelf);
    if (attributes && !attributes->attributes.empty() && addition) {
      Ref<FightEffect> previous;
      for (const Ref<FightEffect>& effect : buff.Effects()) {
        if (effect->GetTypeInfo().IsA(*addition)) {
          previous = effect;
          break;
        }
      }
      if (!previous) {
        previous = Cast<FightEffect>(addition->Create());
        previous->id = ++top;
        buff.AddChild(previous);
      }
      const std::vector<AttributeEntry> entries = AttributeEntries(*attributes);
      for (size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) {
          // A copy of its own id: a container takes one child of an id, and would drop the copy.
          previous = Cast<FightEffect>(previous->Clone());
          previous->id = ++top;
          buff.AddChild(previous);
        }
        SetInteger(*previous, "attributeType", entries[i].attribute);
        SetInteger(*previous, "additionValue", entries[i].value);
      }
    }

    if (row.times > 0) {
      for (const Ref<FightEffect>& effect : std::vector<Ref<FightEffect>>(buff.Effects())) {
        Ptr<FightLimitBuffLifeForTimes> limit;
        for (const auto& each : effect->Limits()) {
          if ((limit = As<FightLimitBuffLifeForTimes>(each))) break;
        }
        if (!limit) {
          const Ref<FightLimitBuffLifeForTimes> made = Make<FightLimitBuffLifeForTimes>();
          made->id = ++top;
          effect->AddChild(made);
          limit = made;
        }
        limit->times = static_cast<uint32_t>(row.times);
      }
    }

    const Ref<FightBuffEffectPlayerBuffTid> tag = Make<FightBuffEffectPlayerBuffTid>();
    tag->id = ++top;
    tag->SetTid(row.tid);
    tag->SetFood(food);
    buff.AddChild(tag);
  }
};

DESCRIBE(DRPlayerBuffHandle, "Project.Tarnwick.DataRenderer")
    .Field(FIELD(spritePlayer), "玩家精灵")
    .Relied(FIELD(foodTidDataProvider), "食物编号")
    .Relied(FIELD(foodEatTimeDataProvider), "进食时间");

}  // namespace project
