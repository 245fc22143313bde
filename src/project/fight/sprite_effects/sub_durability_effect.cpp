// The tool's side of the player's hits: every target that an ability run ends an attack on goes into one report, which
// the server answers with the tool's durability and the targets' hit points and rebirth times.
#include "base/system/fresh_start.h"
#include "base/system/random.h"
#include "fight_scene/ability/ability.h"
#include "fight_scene/ability/fight_effect.h"
#include "fight_scene/drawer_attributes.h"
#include "fight_scene/fight.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/resource/resource_manager.h"
#include "project/common.h"
#include "project/fight/persistence/fight_persistence_data_manager.h"
#include "project/fight/scene_report.h"
#include "project/fight/sprite/sprite_player.h"
#include "project/fight/sprite_effects/harm_effects.h"
#include "project/scene/scene_manager.h"
#include "project/scene/scene_tid.h"
#include "rules/network/commands.h"
#include "rules/protobuf/net_scene.pb.h"
#include "rules/table/fight.schema.h"
#include "rules/table/sprites.schema.h"

namespace project {

using Code = FightAttributeTypeCode;
using fight_scene::container::Ability;

namespace {

struct PendingReport {
  pb::net_scene_sub_durability report;
  /// The first target's hit points when the report began.
  int64_t hp = 0;
};

/// The pending report of each running ability, whichever of its effects began it.
OrderedMap<Weak<Ability>, PendingReport> s_SpritesMap;

}  // namespace

ON_FRESH_START(FightEffectSubDurability) { s_SpritesMap.Clear(); }

class FightEffectSubDurability : public fight_scene::effect::FightEffect, public fight_scene::IAttack {
  REFLECTED(FightEffectSubDurability);

 public:
  /// A harvest target, the tool used and what the hit yields.
  static inline Event<Ptr<SpriteAlive>, Ptr<orvanta::Resource>, const std::vector<pb::resource>&> OnCollectEnd;
  /// A monster target and its hit points.
  static inline Event<Ptr<SpriteAlive>, int64_t> OnPlayerAttack;

  std::span<const TypeInfo* const> BeforeAt() const override {
    static const TypeInfo* const kTypes[] = {&TypeOf<FightEffectHarm>()};
    return kTypes;
  }

  void AttackBegin(Ptr<fight_scene::Fight> target) override {
    const Ptr<SpriteAlive> sprite = target ? As<SpriteAlive>(target->CustomData()) : nullptr;
    const Ptr<Ability> ability = ParentAbility();
    if (sprite && ability) {
      if (const PendingReport* pending = s_SpritesMap.Find(ability)) {
        for (const auto& entry : pending->report.sprites())
          if (entry.sprite_id() == sprite->uidInScene) {
            OnAbilityOver(ability);
            break;
          }
      }
    }
    const Ptr<fight_scene::Fight> own = Fight();
    const Ref<Int64> reduce = own ? own->Attr().AttributeMap->GetItem(Code::DURABILITY_PROBABILITY_REDUCE) : nullptr;
    m_DurabilityProbabilityReduce = reduce ? reduce->Value() : 0;
  }

  void AttackEnd(Ptr<fight_scene::Fight> target) override {
    if (!target || !FireState()) return;
    const Ptr<fight_scene::Fight> own = Fight();
    const Ptr<SpritePlayer> player = own ? As<SpritePlayer>(own->CustomData()) : nullptr;
    if (!player || !player->Resource) return;
    const Ptr<SpriteAlive> sprite = As<SpriteAlive>(target->CustomData());
    const Ptr<Ability> ability = ParentAbility();
    if (!sprite || !ability) return;
    const Ref<Int64> hp = target->Attr().AttributeMap->GetItem(Code::HP);
    const Ptr<SceneTid> marker = ReportSceneOf(sprite);
    if (!marker) return;
    const Vec3 position = ReportPositionOf(sprite, marker);
    PendingReport* pending = s_SpritesMap.Find(ability);
    if (!pending) {
      PendingReport fresh;
      fresh.report.set_scene_id(marker->sceneTid);
      fresh.report.set_resource_uid(player->Resource->Uid());
      int64_t value = 1;
      if (m_DurabilityProbabilityReduce >= 1 && m_Random.Int32(0, 10000) < m_DurabilityProbabilityReduce) value = 0;
      fresh.report.set_value(value);
      fresh.hp = hp ? hp->Value() : 0;
      pending = &s_SpritesMap.Set(ability, std::move(fresh));
    }
    pb::net_scene_sub_durability_sprite* entry = pending->report.add_sprites();
    entry->set_sprite_id(std::max(sprite->uidInScene, 0));
    const Ref<Int64> harm = target->Attr().AttributeMap->GetItem(Code::HARM);
    entry->set_harm(harm ? harm->Value() : 0);
    entry->mutable_position()->set_x(position.x);
    entry->mutable_position()->set_y(position.y);
    entry->mutable_position()->set_z(position.z);
  }

 protected:
  void Initialize() override {
    if (const Ptr<Ability> ability = ParentAbility()) {
      ability->FireEvent.Add(this, &FightEffectSubDurability::OnAbilityOver);
      ability->OverEvent.Add(this, &FightEffectSubDurability::OnAbilityOver);
      ability->CancelEvent.Add(this, &FightEffectSubDurability::OnAbilityOver);
    }
  }
  void Dispose() override {
    if (const Ptr<Ability> ability = ParentAbility()) {
      ability->FireEvent.Remove(this, &FightEffectSubDurability::OnAbilityOver);
      ability->OverEvent.Remove(this, &FightEffectSubDurability::OnAbilityOver);
      ability->CancelEvent.Remove(this, &FightEffectSubDurability::OnAbilityOver);
    }
    m_DurabilityProbabilityReduce = 0;
  }

 private:
  static void OnAbilityOver(Ptr<Ability> ability) {
    PendingReport* found = s_SpritesMap.Find(ability);
    if (!found) return;
    PendingReport pending = std::move(*found);
    s_SpritesMap.Remove(ability);
    // A hit that a cut lost would leave the sprite felled here and standing on the server. Its number keeps the
    // server from taking it twice when only the answer was lost.
    pending.report.set_hit_id(NextHitId());
    Cmd::SceneSubDurability.Repeating(
        pending.report, [pending](const pb::net_scene_sub_durability_back& back) { OnAnswer(pending, back); });
  }

  static void OnAnswer(const PendingReport& pending, const pb::net_scene_sub_durability_back& back) {
    if (!back.state()) return;
    const pb::net_scene_sub_durability& report = pending.report;
    if (const Ptr<FightPersistenceDataManager> persistence = FightPersistenceDataManager::Instance())
      persistence->SetResourceDurability(report.resource_uid(), back.value());
    // The scene the game plays, which the asset manager stops naming as soon as the next one begins to load: its
    // sprites are the ones the answer speaks of.
    const Ptr<Scene> played = Scene::FindByHandle(SceneManager::CurrentScene());
    if (!played || SceneManager::GetSceneTid(played->Path()) != report.scene_id()) return;
    const Ptr<ResourceManager> resources = ResourceManager::Instance();
    const Ref<orvanta::Resource> tool = resources ? resources->GetResource(report.resource_uid()) : nullptr;
    const std::vector<pb::resource> gains(back.temp_resources().begin(), back.temp_resources().end());
    for (const pb::net_scene_sub_durability_sprite_back& entry : back.sprites()) {
      const Ptr<SpriteAlive> sprite =
          SpriteAlive::GetSpriteByUid(played->Handle(), static_cast<int32_t>(entry.sprite_id()));
      if (!sprite) continue;
      if (sprite->uidInScene >= 1) {
        const Ptr<fight_scene::Fight> fight = sprite->Fight();
        const Ref<Int64> hp = fight ? fight->Attr().AttributeMap->GetItem(Code::HP) : nullptr;
        if (hp && hp->Value() >= 1 && entry.hp() != pending.hp) hp->SetValue(entry.hp());
        if (entry.hp() < 1) {
          sprite->SetActive(false);
          const Ptr<SpriteFight> fighting = As<SpriteFight>(sprite);
          if (!fighting || !fighting->InteractionStateIgnoreDeath) sprite->SetInteractionState(false);
          if (const Ptr<FightPersistenceDataManager> persistence = FightPersistenceDataManager::Instance())
            persistence->SetSpriteActive(report.scene_id(), sprite->uidInScene, entry.birth_time());
        }
      }
      const auto row = SpriteTable::Get(sprite->spriteId);
      const int64_t type = row ? row->type : 0;
      if (type == SpriteTypeCode::MONSTER) {
        OnPlayerAttack.Raise(sprite, entry.hp());
      } else if (type == SpriteTypeCode::TREE || type == SpriteTypeCode::GRASS || type == SpriteTypeCode::MINE ||
                 type == SpriteTypeCode::TREE_FOR_INTERACTIVE) {
        OnCollectEnd.Raise(sprite, tool, gains);
      }
    }
  }

  /// Out of 10000: the chance that a use costs no durability.
  int64_t m_DurabilityProbabilityReduce = 0;
  /// Seeded from the local time's ticks when the effect is made.
  Random m_Random = Random::SeededByLocalTicks();
};

DESCRIBE(FightEffectSubDurability, "Project.Fight.Effect")
    .With(fight_scene::drawer::DisallowMultipleAttribute{})
    .With(fight_scene::drawer::ParentLimitAttribute{{"Fight.Container.Ability"}});

}  // namespace project
