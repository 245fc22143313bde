/*
 * Turns a thrown item into a blast and reports the blast's hits. A loader starts a timer on its
 * first frame, loads the blast template when it fires, hands the item to the blast's
 * IFightHarmForBomb and destroys itself. The blast harms sprites as they enter its trigger, notes
 * the harm when the contact ends and sends all hits in one request when it is disabled. The item's
 * pre-deduction travels along this path: the loader gives it back if no blast was made, otherwise
 * the report's reply or failure settles it.
 */
#include "project/fight/fight_bomb.h"

#include "display/animation/animator.h"
#include "display/physics/colliders.h"
#include "display/render/components/sprite_renderer.h"
#include "engine/assets/template.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "fight_scene/component/trigger_attach_2d.h"
#include "fight_scene/fight.h"
#include "forms/asset/sprite_loading.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/timer/timer_manager.h"
#include "project/fight/durability_report.h"
#include "project/fight/persistence/fight_persistence_data_manager.h"
#include "project/fight/shots.h"
#include "project/fight/sprite/sprite_player.h"
#include "project/scene/scene_tid.h"
#include "rules/logic/properties.schema.h"
#include "rules/network/commands.h"
#include "rules/protobuf/net_scene.pb.h"
#include "rules/table/container.schema.h"
#include "rules/table/fight.schema.h"
#include "rules/table/planting.schema.h"
#include "rules/table/resource.schema.h"
#include "tarnwick/table/logic_code.schema.h"

namespace project {

using Code = FightAttributeTypeCode;
using fight_scene::component::TriggerAttach2D;

namespace {

// Reads what the player holds at this moment. The loaders call it once, on their first frame, and
// keep the result, so a change of the player's item before the blast does not matter.
Ref<orvanta::Resource> ThrownItem() {
  const Ptr<SpritePlayer> thrower = SpritePlayer::InCurrentScene();
  return thrower ? thrower->Resource : nullptr;
}

}  // namespace

void FightBombLoader::Schedule(std::string asset, Ref<orvanta::Resource> thrown) {
  // The item is stored before the check for an empty asset, so that OnDestroyed can release its
  // pre-deduction even when no timer was started.
  m_Thrown = std::move(thrown);
  m_HandedOver = false;
  if (asset.empty()) return;
  m_Timer = orvanta::TimerManager::Add(
      this, time, 0, 1,
      [this, asset = std::move(asset)](uint32_t) {
        // Zero means that no timer is pending. It is cleared first, so that OnDestroyed does not
        // remove a timer that has already fired.
        m_Timer = 0;
        // The position is taken as the timer fires, not when the load completes: a bomb that moves
        // on meanwhile still blasts here.
        Blast(asset, GetTransform()->Position());
      },
      orvanta::ProfilerTag::Of("FightBombLoadTemplate.Start"));
}

void FightBombLoader::Blast(const std::string& asset, Vec3 position) {
  AssetManager::LoadAssetAsync<engine::Template>(
      asset, {this, [this, position](Ref<engine::Template> loaded) {
                const Ptr<SceneObject> blast = loaded ? loaded->Instantiate() : nullptr;
                if (!blast) return;  // the item goes back with the loader
                // Inactive objects are searched too, so a blast whose harm component starts out
                // inactive still gets the item.
                if (const Ptr<IFightHarmForBomb> harm = blast->FindInChildren<IFightHarmForBomb>(Inactive::Include))
                  harm->SetResource(m_Thrown);
                // Must be set before DestroyNow below, whose OnDestroyed would otherwise release a
                // pre-deduction that the blast's report also settles.
                m_HandedOver = true;
                if (const Ptr<Scene> scene = GetScene()) blast->MoveToScene(scene);
                blast->GetTransform()->SetPosition(position);
                blast->GetTransform()->SetLocalScale({1, 1, 1});
                blast->GetTransform()->SetLocalAngles({0, 0, 0});
                // Comes last: it destroys this loader, and with it the members the lines above
                // use.
                DestroyNow(Owner());
              }});
}

void FightBombLoader::OnDestroyed() {
  // The timer's callback holds `this`, so it must not outlive the loader.
  if (m_Timer != 0) orvanta::TimerManager::Remove(std::exchange(m_Timer, 0));
  // A bomb gone before its blast, or whose blast did not load, reports nothing: the thrown item's pre-deduction would
  // stay for the process's life.
  if (!m_HandedOver) {
    m_HandedOver = true;
    ReleasePreDeduction(m_Thrown);
  }
}

/// Throws the worn item's blast after `time` ms.
class FightBombLoadTemplate : public FightBombLoader {
  REFLECTED(FightBombLoadTemplate);

 public:
  std::string asset;

 protected:
  void OnFirstFrame() override { Schedule(asset, ThrownItem()); }
};

/// A tool ball: the blast follows the tool packed into it.
class FightBombLoadTemplateForToolBall : public FightBombLoader {
  REFLECTED(FightBombLoadTemplateForToolBall);

 public:
  std::string assetForPlant;
  std::string assetForAxe;
  std::string assetForDraft;
  std::string assetForGlove;
  Weak<SpriteRenderer> toolBallIconRenderer;
  Weak<SpriteRenderer> attachedResIconRenderer;

 protected:
  void OnFirstFrame() override {
    const Ref<orvanta::Resource> ball = ThrownItem();
    const Ref<Int64> included =
        ball ? As<Int64>(ball->GetExtra(logic::ResourcePropertyCode::INCLUDED_RES_UID)) : nullptr;
    const Ptr<ResourceManager> resources = ResourceManager::Instance();
    const Ref<orvanta::Resource> packed =
        included && resources
            ? resources->GetResourceFromContainer(included->Value(), ResourceContainerCode::TOOL_BALL_SPACE)
            : nullptr;
    // This exit and the next come before the pre-deduction, so a ball without a usable tool is not
    // charged.
    if (!packed) return DestroyNow(Owner());
    const std::string& asset = BlastFor(packed->Tid());
    if (asset.empty()) return;
    if (const Ptr<FightPersistenceDataManager> persistence = FightPersistenceDataManager::Instance()) {
      // A ball with a DURABILITY extra is charged one point, matching the value of 1 in the
      // blast's report; one without goes through PreSub. Either is done before Schedule, which
      // makes the loader answerable for giving it back.
      if (ball->GetExtra(tarnwick::table::ResourcePropertyCode::DURABILITY)) {
        persistence->PreSubDurability(ball->Uid(), 1);
      } else {
        persistence->PreSub(ball->Uid());
      }
    }
    ShowIcon(toolBallIconRenderer.Get(), ball->Tid());
    ShowIcon(attachedResIconRenderer.Get(), packed->Tid());
    Schedule(asset, ball);
  }

 private:
  // The first match wins: a tid with a seed row takes the plant blast whatever its types, and a
  // resource typed both AXE and GLOVE takes the axe's. An empty result means no blast. It returns
  // a reference, hence the static empty string.
  const std::string& BlastFor(Tid tid) const {
    static const std::string kNone;
    if (SeedInfoTable::Get(tid)) return assetForPlant;
    const auto row = ResourceTable::Get(tid);
    if (!row) return kNone;
    if (row->type.Contains(ResourceTypeCode::AXE)) return assetForAxe;
    if (row->type.Contains(ResourceTypeCode::DRAFT)) return assetForDraft;
    if (row->type.Contains(ResourceTypeCode::GLOVE)) return assetForGlove;
    return kNone;
  }
  static void ShowIcon(Ptr<SpriteRenderer> renderer, Tid tid) {
    const auto row = ResourceTable::Get(tid);
    // With no row or an empty icon name the renderer keeps the sprite it has.
    if (renderer && row && !row->icon.empty()) renderer->sprite = LoadSprite(row->icon);
  }
};

/// The blast: every fighting sprite that enters it takes a hit for the thrower; the hits go to the server once it is
/// removed.
class FightHarmForBomb : public Component, public IFightHarmForBomb {
  REFLECTED(FightHarmForBomb);

 public:
  Weak<SceneObject> root;
  Weak<display::Animator> animator;
  std::vector<int64_t> spriteTypes;

  Ptr<orvanta::Resource> Resource() const override { return m_Resource; }
  void SetResource(Ptr<orvanta::Resource> resource) override { m_Resource = resource; }

 protected:
  void OnCreated() override {
    m_SpritePlayer = SpritePlayer::InCurrentScene();
    m_TriggerAttach = Owner()->FindComponent<TriggerAttach2D>();
  }
  void OnEnabled() override {
    const Ptr<TriggerAttach2D> trigger = m_TriggerAttach.Get();
    if (!m_SpritePlayer.Get()) return;
    if (trigger) {
      trigger->OnTriggerEnter.Add(this, &FightHarmForBomb::OnAttackTriggerEnter2D);
      trigger->OnTriggerExit.Add(this, &FightHarmForBomb::OnAttackTriggerExit2D);
    }
    // Opened only when there is a thrower; without the map the trigger methods and the contact
    // check in OnUpdate do nothing.
    m_FightAttackMap.emplace();
  }
  void OnUpdate() override {
    if (const Ptr<display::Animator> shown = animator.Get()) {
      const float time = shown->CurrentState(0).normalizedTime;
      if (time > 0) m_Played = true;
      if (m_Played && time >= 1) {
        // What is destroyed is the parent of root, not root itself. It has to hold this object as
        // well, because the report goes out from OnDisabled. Without a root or a parent the blast
        // stays and its contacts are still checked.
        const Ptr<SceneObject> holder = root.Get() ? root->Parent() : nullptr;
        if (holder) return DestroyNow(holder);
      }
    }
    const Ptr<TriggerAttach2D> trigger = m_TriggerAttach.Get();
    if (!trigger || !m_FightAttackMap || m_FightAttackMap->Empty()) return;
    std::vector<std::pair<Weak<SpriteFight>, Weak<Collider>>> contacts;
    // Copied first, because the loop removes entries from the map.
    for (const auto& [sprite, collider] : *m_FightAttackMap) contacts.emplace_back(sprite, collider);
    for (const auto& [sprite, collider] : contacts) {
      const bool inside = std::ranges::any_of(
          trigger->TriggerList(), [&](const Weak<Collider>& each) { return Same(each.Get(), collider.Get()); });
      if (inside) continue;
      // Gone without an exit: the blast records the hit before the thrower's attack ends, as when it is removed.
      if (const Ptr<SpriteFight> target = sprite.Get(); target && target->Fight()) {
        AttackEnd(target->Fight());
        EndThrowersAttack(target);
      }
      if (m_FightAttackMap) m_FightAttackMap->Remove(sprite);
    }
  }
  void OnDisabled() override {
    // Sprites still inside when the blast ends count as hit. The map is reset only after the loop,
    // since AttackEnd ignores a target that is not in it.
    if (m_FightAttackMap) {
      for (const auto& [sprite, collider] : *m_FightAttackMap)
        if (const Ptr<SpriteFight> target = sprite.Get(); target && target->Fight()) {
          AttackEnd(target->Fight());
          EndThrowersAttack(target);
        }
      m_FightAttackMap.reset();
    }
    if (const Ptr<TriggerAttach2D> trigger = m_TriggerAttach.Get()) {
      trigger->OnTriggerEnter.Remove(this, &FightHarmForBomb::OnAttackTriggerEnter2D);
      trigger->OnTriggerExit.Remove(this, &FightHarmForBomb::OnAttackTriggerExit2D);
    }
    // Comes after the loop above, which adds the last hits to the report.
    Report();
  }

 private:
  // Harm and position are copied when the contact ends, so the hit can still be reported after its
  // sprite is gone.
  struct Hit {
    int64_t harm = 0;
    Vec3 position;
  };

  void OnAttackTriggerEnter2D(Ptr<Collider> collider) {
    const Ptr<SpritePlayer> thrower = m_SpritePlayer.Get();
    if (!thrower || !m_FightAttackMap) return;
    const Ptr<SpriteFight> target = ShotTarget(collider, thrower, spriteTypes);
    // One hit per contact: a second collider of a sprite already inside is ignored, but a sprite
    // that has left and comes back is harmed again.
    if (!target || m_FightAttackMap->Contains(target)) return;
    if (m_SceneTid == 0) KeepScene();
    thrower->Fight()->AttackBegin(target->Fight());
    AttackBegin(target->Fight());
    // Entered after the attack has begun; from here on AttackEnd accepts the target.
    if (m_FightAttackMap) m_FightAttackMap->Set(target, collider);
  }
  void OnAttackTriggerExit2D(Ptr<Collider> collider) {
    const Ptr<SpriteFight> target = collider ? collider->Owner()->FindComponent<SpriteFight>() : nullptr;
    if (!m_SpritePlayer.Get() || !target || !target->Fight() || !m_FightAttackMap ||
        !m_FightAttackMap->Contains(target))
      return;
    // The thrower's attack ends first here, unlike in OnUpdate and OnDisabled, so the harm noted
    // is the value that the target holds after that call.
    EndThrowersAttack(target);
    AttackEnd(target->Fight());
    if (m_FightAttackMap) m_FightAttackMap->Remove(target);
  }
  void EndThrowersAttack(Ptr<SpriteFight> target) {
    if (const Ptr<SpritePlayer> thrower = m_SpritePlayer.Get(); thrower && thrower->Fight())
      thrower->Fight()->AttackEnd(target->Fight());
  }
  // Every target that ApplyingHarm accepts gets AfterShotHit, where the arrow gives it only to the
  // first.
  void AttackBegin(Ptr<fight_scene::Fight> target) {
    const Ptr<SpritePlayer> thrower = m_SpritePlayer.Get();
    if (!thrower || !target->ApplyingHarm(thrower->Fight())) return;
    AfterShotHit(target, thrower);
  }
  // Notes the target's HARM, or 0 when it has none, under its sprite. It must run before the
  // target is removed from the map.
  void AttackEnd(Ptr<fight_scene::Fight> target) {
    const Ptr<SpriteFight> sprite = As<SpriteFight>(target->CustomData());
    if (!m_SpritePlayer.Get() || !sprite || !m_FightAttackMap || !m_FightAttackMap->Contains(sprite)) return;
    const Ref<Int64> harm = target->Attr().AttributeMap->GetItem(Code::HARM);
    m_HarmSpriteMap.Set(sprite, Hit{harm ? harm->Value() : 0, sprite->Position()});
  }
  /// The scene that the first hit lands in, while its marker stands: the scene is being taken down when the player
  /// leaves during the blast, and its marker may go before the blast does.
  void KeepScene() {
    // The handle is stored even when no marker matches. The id then stays 0, which makes the next
    // hit, or Report, look again.
    const Ptr<Scene> scene = GetScene();
    m_SceneHandle = scene ? scene->Handle() : 0;
    for (const Weak<SceneTid>& each : SceneTid::Instances())
      if (const Ptr<SceneTid> marker = each.Get(); marker && scene && Same(marker->GetScene(), scene)) {
        m_SceneTid = marker->sceneTid;
        break;
      }
  }
  /// Once: each report gives one pre-deducted point back. The hits are reported for the scene they landed in.
  void Report() {
    if (m_Reported) return;
    m_Reported = true;
    // Reached with 0 when nothing was hit or no marker was found at the hits; this is the last
    // try.
    if (m_SceneTid == 0) KeepScene();
    pb::net_scene_sub_durability report;
    report.set_scene_id(m_SceneTid);
    report.set_resource_uid(m_Resource ? m_Resource->Uid() : 0);
    // The value is per blast, not per hit: three sprites hit give three entries and still a value
    // of 1.
    report.set_value(1);
    for (const auto& [sprite, hit] : m_HarmSpriteMap) {
      const Ptr<SpriteFight> target = sprite.Get();
      pb::net_scene_sub_durability_sprite* entry = report.add_sprites();
      // A sprite that is gone by now is reported with id 0, and a negative id is raised to 0; harm
      // and position still come from the stored hit.
      entry->set_sprite_id(target ? std::max(target->uidInScene, 0) : 0);
      entry->set_harm(hit.harm);
      entry->mutable_position()->set_x(hit.position.x);
      entry->mutable_position()->set_y(hit.position.y);
      entry->mutable_position()->set_z(hit.position.z);
    }
    m_HarmSpriteMap.Clear();
    Cmd::SceneSubDurability.OrElse(
        report,
        [weapon = m_Resource, sceneHandle = m_SceneHandle,
         sceneTid = report.scene_id()](const pb::net_scene_sub_durability_back& back) {
          ApplyDurabilityReply(weapon, sceneHandle, sceneTid, back);
        },
        [weapon = m_Resource] { ReleasePreDeduction(weapon); });
  }

  Ref<orvanta::Resource> m_Resource;
  bool m_Played = false;
  bool m_Reported = false;
  // 0 means that the scene has not been found yet, and is also what the report carries if it never
  // is.
  int64_t m_SceneTid = 0;
  int32_t m_SceneHandle = 0;
  Weak<SpritePlayer> m_SpritePlayer;
  Weak<TriggerAttach2D> m_TriggerAttach;
  // Sprites now inside the blast, each with the collider it entered by; empty of value without a
  // thrower and once disabled.
  std::optional<OrderedMap<Weak<SpriteFight>, Weak<Collider>>> m_FightAttackMap;
  // Hits whose contact has ended, waiting for Report; one entry for each sprite, however often it
  // came back.
  OrderedMap<Weak<SpriteFight>, Hit> m_HarmSpriteMap;
};

DESCRIBE(FightBombLoader, "Project.Fight").Field(FIELD(time));
DESCRIBE(FightBombLoadTemplate, "Project.Fight").Field(FIELD(asset));
DESCRIBE(FightBombLoadTemplateForToolBall, "Project.Fight")
    .Field(FIELD(assetForPlant))
    .Field(FIELD(assetForAxe))
    .Field(FIELD(assetForDraft))
    .Field(FIELD(assetForGlove))
    .Field(FIELD(toolBallIconRenderer))
    .Field(FIELD(attachedResIconRenderer));
DESCRIBE(FightHarmForBomb, "Project.Fight").Field(FIELD(root)).Field(FIELD(animator)).Field(FIELD(spriteTypes));

}  // namespace project
