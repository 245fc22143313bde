// Tool balls: a thrown ball packs a tool or a seed, and its blast does that tool's work on what lies in its area.
#include "base/system/fresh_start.h"
#include "display/animation/animator.h"
#include "display/physics/colliders.h"
#include "display/render/components/sprite_renderer.h"
#include "display/render/sprite.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "fight_scene/component/trigger_attach_2d.h"
#include "fight_scene/fight.h"
#include "forms/asset/sprite_loading.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/thread/thread_manager.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/fight/durability_report.h"
#include "project/fight/fight_bomb.h"
#include "project/fight/fight_fly_text_show.h"
#include "project/fight/limit/wear_limits.h"
#include "project/fight/persistence/fight_persistence_data_manager.h"
#include "project/fight/sprite/sprite_fight.h"
#include "project/fight/sprite/sprite_linked_kinds.h"
#include "project/fight/sprite/sprite_player.h"
#include "project/fight/sprite_components/sprite_extensions.h"
#include "project/fight/sprite_components/tool_ball_bomb_effect.h"
#include "project/fight/sprite_kinds/sprite_parts.h"
#include "project/scene/scene_tid.h"
#include "project/ui/object_fly_effect.h"
#include "rules/logic/properties.schema.h"
#include "rules/network/commands.h"
#include "rules/protobuf/net_scene.pb.h"
#include "rules/table/container.schema.h"
#include "rules/table/entities.schema.h"
#include "rules/table/fight.schema.h"
#include "rules/table/planting.schema.h"
#include "rules/table/resource.schema.h"
#include "rules/table/scenes.schema.h"
#include "rules/table/sprites.schema.h"
#include "rules/table/workshop.schema.h"
#include "tarnwick/external_action/host_interfaces.h"
#include "tarnwick/runtime/tarnwick_manager.h"
#include "tarnwick/table/compute_unit_code.schema.h"
#include "tarnwick/table/logic.schema.h"
#include "tarnwick/table/logic_code.schema.h"

namespace project {

using fight_scene::component::TriggerAttach2D;

namespace {

/// The item packed in a tool ball, or none.
Ref<orvanta::Resource> PackedIn(Ptr<orvanta::Resource> ball) {
  // The ball carries only the uid of its item; the item itself is looked up in the container for
  // tool balls.
  const Ref<Int64> uid = ball ? As<Int64>(ball->GetExtra(logic::ResourcePropertyCode::INCLUDED_RES_UID)) : nullptr;
  const Ptr<ResourceManager> resources = ResourceManager::Instance();
  return uid && resources ? resources->GetResourceFromContainer(uid->Value(), ResourceContainerCode::TOOL_BALL_SPACE)
                          : nullptr;
}

/// Per sprite id, the resource shown flying when such a sprite is hit by a ball; 0 for none. Looked up once.
std::map<int64_t, int64_t> s_SpriteOutputCache;

}  // namespace

// The cache is static and outlives every blast, so it is emptied here rather than by a component.
ON_FRESH_START(FightHarmForEquipmentToolBallOutputs) { s_SpriteOutputCache.clear(); }

/// What both blasts share: the ball's area and look grow by its coefficient, the blast ends once its animation has
/// played, and until the blast is disabled, which executes it, the area's trigger tells the leaf who enters and leaves.
class ToolBallBlast : public Component, public IFightHarmForBomb {
 public:
  // Destroyed when the animation ends. It has to be this component's object or one above it, since
  // that destruction is what disables the blast and so runs Execute.
  Weak<SceneObject> root;
  Weak<display::Animator> animator;
  Weak<CapsuleCollider> effectRangeCollider;
  std::vector<Weak<display::SpriteRenderer>> attachedResIconRenderers;

  Ptr<orvanta::Resource> Resource() const override { return m_Resource; }

 protected:
  /// Takes the ball, and grows the area and the look by its coefficient. The item packed in it, or none; none also for
  /// a ball without a row, which leaves the area as it is.
  Ref<orvanta::Resource> TakeBall(Ptr<orvanta::Resource> resource) {
    // Kept even when the ball has no row, because Execute needs the ball to give its pre-deduction
    // back.
    m_Resource = resource;
    const auto info = resource ? ToolBallInfoTable::Get(resource->Tid()) : nullptr;
    if (!info) return nullptr;
    const float coefficient = static_cast<float>(info->effect_range_coefficient);
    // Area and look are multiplied from their current values, so a ball is to be set once per
    // blast: with a coefficient of 1.5, a width of 2 becomes 3, and a second call would make it
    // 4.5.
    if (const Ptr<CapsuleCollider> area = effectRangeCollider.Get()) area->SetSize(area->Size() * coefficient);
    if (const Ptr<display::Animator> shown = animator.Get()) {
      const Vec3 scale = shown->GetTransform()->LocalScale();
      shown->GetTransform()->SetLocalScale({scale.x * coefficient, scale.y * coefficient, scale.z});
    }
    return PackedIn(resource);
  }
  void ShowPackedIcon(Ptr<display::Sprite> icon) {
    for (const Weak<display::SpriteRenderer>& each : attachedResIconRenderers)
      if (const Ptr<display::SpriteRenderer> renderer = each.Get()) renderer->sprite = icon;
  }
  bool Fired() const { return m_Fired; }

  /// The leaf's own start, before the trigger is heard.
  virtual void Begin() = 0;
  virtual void OnEntered(Ptr<Collider> collider) = 0;
  virtual void OnLeft(Ptr<Collider> collider) = 0;
  /// Once, when the blast ends.
  virtual void Execute() = 0;

  void OnCreated() override {
    // The leaf's lists have to exist before the first enter is heard, because both leaves ignore a
    // collider while their list has no value.
    Begin();
    m_TriggerAttach = Owner()->FindComponent<TriggerAttach2D>();
    if (const Ptr<TriggerAttach2D> trigger = m_TriggerAttach.Get()) {
      trigger->OnTriggerEnter.Add(this, &ToolBallBlast::OnEntered);
      trigger->OnTriggerExit.Add(this, &ToolBallBlast::OnLeft);
    }
  }
  void OnUpdate() override {
    const Ptr<display::Animator> shown = animator.Get();
    // Without an animator the end is not detected here, and Execute waits until something else
    // disables the blast.
    if (!shown) return;
    const float time = shown->CurrentState(0).normalizedTime;
    if (time > 0) m_Played = true;
    if (m_Played && time >= 1 && !m_Fired) {
      // Set before the destruction, so that an exit raised while the root is torn down finds
      // Fired() true and does not take targets off the list that Execute is about to use.
      m_Fired = true;
      if (const Ptr<SceneObject> gone = root.Get()) DestroyNow(gone);
    }
  }
  // Runs on every disabling, so a blast cut short executes too. The trigger is let go first, which
  // keeps enters and exits from changing the lists during Execute. A second disabling calls
  // Execute again; the leaves guard against that by emptying their lists.
  void OnDisabled() override {
    if (const Ptr<TriggerAttach2D> trigger = m_TriggerAttach.Get()) {
      trigger->OnTriggerEnter.Remove(this, &ToolBallBlast::OnEntered);
      trigger->OnTriggerExit.Remove(this, &ToolBallBlast::OnLeft);
    }
    Execute();
  }

  Ref<orvanta::Resource> m_Resource;

 private:
  bool m_Played = false;
  bool m_Fired = false;
  Weak<TriggerAttach2D> m_TriggerAttach;
};

/// The blast of a ball that packs a tool: when its animation ends, the tool hits everything of its kind in the area as
/// often as its durability allows, and the hits go to the server.
class FightHarmForEquipmentToolBall : public ToolBallBlast {
  REFLECTED(FightHarmForEquipmentToolBall);

 public:
  std::string resourceFlyTemplate;
  // Compared both with the types of the packed item's row and with the toolTypes of each target,
  // so one value decides which tool the blast accepts and what it can hit.
  int64_t toolType = 0;

  void SetResource(Ptr<orvanta::Resource> resource) override {
    m_AttachedRes = nullptr;
    const Ref<orvanta::Resource> packed = TakeBall(resource);
    const auto row = packed ? ResourceTable::Get(packed->Tid()) : nullptr;
    // With no packed item, or one of another type, m_AttachedRes stays null and no durability is
    // read; on a fresh blast m_MaxAttackCount is then 0 and Execute only releases the
    // pre-deduction.
    if (!row || !row->type.Contains(toolType)) return;
    m_AttachedRes = packed;
    m_IconSprite = nullptr;
    if (!row->icon.empty()) {
      // The icon may arrive late. If the blast ends first, m_IconSprite is still null when Execute
      // passes it to ShowHarmEffect.
      LoadSpriteAsync(row->icon, {this, [this](Ref<display::Sprite> icon) {
                                    m_IconSprite = icon;
                                    ShowPackedIcon(icon);
                                  }});
    }
    const Ref<Int64> durability = As<Int64>(packed->GetExtra(tarnwick::table::ResourcePropertyCode::DURABILITY));
    // One point of durability pays for one hit; an item without the property counts as 0 and hits
    // nothing.
    m_MaxAttackCount = durability ? durability->Value() : 0;
  }

 protected:
  void Begin() override {
    m_SpritePlayer = SpritePlayer::InCurrentScene();
    m_TargetList.emplace();
  }
  void OnEntered(Ptr<Collider> collider) override {
    const Ptr<SpriteToolBallTarget> target = TargetOf(collider);
    if (!target || !m_TargetList || std::ranges::count(target->toolTypes, toolType) == 0) return;
    // An object can enter through several colliders but is listed once, and the first of them to
    // leave takes it off again.
    if (std::ranges::any_of(*m_TargetList, [&](const Weak<SpriteToolBallTarget>& each) { return Same(each, target); }))
      return;
    m_TargetList->emplace_back(target);
  }
  void OnLeft(Ptr<Collider> collider) override {
    if (Fired() || !m_TargetList) return;
    const Ptr<SpriteToolBallTarget> target = TargetOf(collider);
    if (target)
      std::erase_if(*m_TargetList, [&](const Weak<SpriteToolBallTarget>& each) { return Same(each, target); });
  }

 private:
  struct Hit {
    Weak<SpriteAlive> sprite;
    int64_t total = 0;
  };

  static Ptr<SpriteToolBallTarget> TargetOf(Ptr<Collider> collider) {
    return collider && collider->Owner() ? collider->Owner()->FindComponent<SpriteToolBallTarget>() : nullptr;
  }
  /// A ball that reports nothing gives its pre-deduction back at once.
  void Execute() override {
    // Only the first disabling finds a list, so the ball is neither reported nor released twice.
    if (!m_TargetList) return;
    std::vector<Weak<SpriteToolBallTarget>> targets = std::move(*m_TargetList);
    // Moving out of the optional leaves it holding an emptied vector, so the reset is what marks
    // the list as used up.
    m_TargetList.reset();
    const Ptr<SpritePlayer> thrower = m_SpritePlayer.Get();
    if (!m_Resource || m_MaxAttackCount <= 0 || !thrower || !thrower->Fight()) return ReleasePreDeduction(m_Resource);

    const int64_t start = m_MaxAttackCount;
    std::vector<Hit> hits;
    // Targets are served in the order they entered, each until it is down, its hit is refused or
    // the durability runs out. With durability 5 and two targets that need 3 hits each, the first
    // takes 3 and the second 2, and the report says 5 were used.
    for (const Weak<SpriteToolBallTarget>& each : targets) {
      if (m_MaxAttackCount <= 0) break;
      const Ptr<SpriteToolBallTarget> target = each.Get();
      const Ptr<SpriteAlive> sprite = target ? target->Sprite() : nullptr;
      const Ptr<fight_scene::Fight> fight = sprite ? sprite->Fight() : nullptr;
      if (!fight) continue;
      int64_t total = 0;
      // ApplyingHarm comes last in the condition, so it is not called on a downed target or
      // without durability, and a refused hit costs none.
      while (fight->Hp() >= 1 && m_MaxAttackCount > 0 && fight->ApplyingHarm(thrower->Fight())) {
        --m_MaxAttackCount;
        // Read after each hit and summed, so the number shown and reported is the total for the
        // target; a missing or negative value adds 0.
        const Ref<Int64> harm = fight->Attr().AttributeMap->GetItem(FightAttributeTypeCode::HARM);
        total += std::max<int64_t>(harm ? harm->Value() : 0, 0);
      }
      // Hits without harm have still used durability, which the report's value counts, but the
      // target gets no number, no effect and no entry.
      if (total < 1) continue;
      FightFlyTextShow::ShowHarm(thrower, sprite, total, false);
      target->ShowHarmEffect(m_IconSprite);
      hits.push_back({sprite, total});
    }

    pb::net_scene_sub_durability report;
    report.set_scene_id(SceneTid::TidOf(Owner()));
    report.set_resource_uid(m_Resource->Uid());
    // The durability used, not what is left: the reply brings the new durability.
    report.set_value(start - m_MaxAttackCount);
    for (const Hit& hit : hits) {
      const Ptr<SpriteAlive> sprite = hit.sprite.Get();
      if (!sprite) continue;
      pb::net_scene_sub_durability_sprite& entry = *report.add_sprites();
      entry.set_sprite_id(std::max(sprite->uidInScene, 0));
      const Vec3 position = sprite->Position();
      entry.mutable_position()->set_x(position.x);
      entry.mutable_position()->set_y(position.y);
      entry.mutable_position()->set_z(position.z);
      entry.set_harm(hit.total);
    }

    // The ball's fight attributes were the tool's: off they come, and the thrower holds nothing.
    thrower->Resource = m_AttachedRes;
    // Has to come after the hits, since each ApplyingHarm above was given the thrower's Fight.
    FightLimitWear::ResetFightAttr(thrower->Fight(), nullptr);

    const Ptr<Scene> scene = GetScene();
    // The blast is already being disabled, so the handlers capture everything they need by value
    // and do not touch this component; OnReply is static for the same reason. The ball's
    // pre-deduction is released on either outcome, by OnReply or by the second handler.
    Cmd::SceneSubDurabilityForToolBall.OrElse(
        report,
        [ball = m_Resource, tool = m_AttachedRes, used = report.value(), sceneHandle = scene ? scene->Handle() : 0,
         sceneTid = report.scene_id(), marker = Weak<SceneTid>(SceneTid::Of(Owner())),
         fly = resourceFlyTemplate](const pb::net_scene_sub_durability_back& back) {
          OnReply(back, ball, tool, used, sceneHandle, sceneTid, marker, fly);
        },
        [ball = m_Resource] { ReleasePreDeduction(ball); }, FailureHandler([](const std::string&) {}));
  }

  // Only grass with a package gives something: the first resource counted in its first package.
  // Other sprites yield 0, which is cached as well, so the tables are not searched again for them.
  static int64_t OutputOf(int64_t spriteTid) {
    if (const auto known = s_SpriteOutputCache.find(spriteTid); known != s_SpriteOutputCache.end())
      return known->second;
    int64_t output = 0;
    const auto kind = SpriteTable::Get(spriteTid);
    const auto fighting = FightSpriteTable::Get(spriteTid);
    const Ptr<ResourceManager> resources = ResourceManager::Instance();
    if (kind && kind->type == SpriteTypeCode::GRASS && fighting && !fighting->package.empty() && resources) {
      const CountMap counts = resources->ParsePackageResourceCount(fighting->package.front());
      if (!counts.Empty()) output = (*counts.begin()).first;
    }
    s_SpriteOutputCache[spriteTid] = output;
    return output;
  }

  static void OnReply(const pb::net_scene_sub_durability_back& back, Ref<orvanta::Resource> ball,
                      Ref<orvanta::Resource> tool, int64_t used, int32_t sceneHandle, int64_t sceneTid,
                      Weak<SceneTid> marker, const std::string& flyTemplate) {
    // Comes before the state check, so that a refused report gives the pre-deduction back too.
    ReleasePreDeduction(ball);
    if (!back.state()) return;
    const Ptr<FightPersistenceDataManager> persistence = FightPersistenceDataManager::Instance();
    // The wear belongs to the packed tool, so the server's value is stored under the tool's uid,
    // not the ball's.
    if (used > 0 && tool && persistence) persistence->SetResourceDurability(tool->Uid(), back.value());
    // On the ship, the sprites stand on the ship's display, and the flights start from there.
    Vec3 offset{};
    if (sceneTid == SceneCode::SHIP) {
      const Ptr<SceneTid> found = marker.Get();
      const Ptr<Component> ship = found ? found->ShipDisplay() : nullptr;
      // When the position can't be had, the offset is put back to zero in case the failed call has
      // written to it.
      if (ship && SceneTid::MainShipPositionOf && !SceneTid::MainShipPositionOf(ship, offset)) offset = {};
    }
    // Positions are noted while the sprites are being updated, and the flights start only after
    // all of them are done. They hold plain coordinates, so they don't depend on a sprite that was
    // deactivated meanwhile.
    std::vector<std::pair<Vec3, int64_t>> flights;
    for (const pb::net_scene_sub_durability_sprite_back& entry : back.sprites()) {
      const Ptr<SpriteAlive> sprite = SpriteAlive::GetSpriteByUid(sceneHandle, static_cast<int32_t>(entry.sprite_id()));
      if (!sprite) continue;  // one knocked out meanwhile still takes its birth time
      // Every sprite found for the reply counts here, knocked out or not, since this stands before
      // the checks of uid and hit points.
      if (const int64_t output = OutputOf(sprite->spriteId); output != 0)
        flights.emplace_back(sprite->Position(), output);
      if (sprite->uidInScene < 1) continue;
      const Ptr<fight_scene::Fight> fight = sprite->Fight();
      // The server's hit points win, but only over a sprite still alive here: a local 30 against a
      // reply of 20 becomes 20, while a local 0 stays 0 and is not revived by a late reply.
      if (fight && fight->Hp() > 0 && fight->Hp() != entry.hp())
        fight->Attr().AttributeMap->SetItem(FightAttributeTypeCode::HP, entry.hp());
      // From here on the server counts the sprite as down: it is hidden, loses its interaction
      // unless it is a SpriteFight that ignores death for this, and its birth time is stored under
      // scene and uid.
      if (entry.hp() > 0) continue;
      sprite->SetActive(false);
      const Ptr<SpriteFight> fighting = As<SpriteFight>(sprite);
      if (!fighting || !fighting->InteractionStateIgnoreDeath) sprite->SetInteractionState(false);
      if (persistence) persistence->SetSpriteActive(sceneTid, sprite->uidInScene, entry.birth_time());
    }
    for (const auto& [position, tid] : flights) {
      ObjectFlyEffect::Take(flyTemplate, [position, tid, offset](Ptr<SceneObject> fly) {
        fly->GetTransform()->SetPosition(position - offset);
        SetResourceOfFly(fly, tid);
      });
    }
  }

  Weak<SpritePlayer> m_SpritePlayer;
  // Has a value only from Begin until Execute; outside that span enters, exits and a repeated
  // Execute do nothing.
  std::optional<std::vector<Weak<SpriteToolBallTarget>>> m_TargetList;
  Ref<orvanta::Resource> m_AttachedRes;
  // Hits left: set from the packed tool's durability and counted down in Execute.
  int64_t m_MaxAttackCount = 0;
  Ref<display::Sprite> m_IconSprite;
};

/// The blast of a ball that packs a seed: the seed is planted, through the logic runtime, in every building of a kind
/// that takes it in the area, in one request with the ball's own wear.
class FightHarmForSeedToolBall : public ToolBallBlast {
  REFLECTED(FightHarmForSeedToolBall);

 public:
  void SetResource(Ptr<orvanta::Resource> resource) override {
    m_SeedTable = nullptr;
    const Ref<orvanta::Resource> packed = TakeBall(resource);
    // Stays null when the packed item has no seed row. CheckCollider then lists nothing, and
    // Execute sends no planting, only the ball's wear.
    m_SeedTable = packed ? SeedInfoTable::Get(packed->Tid()) : nullptr;
    if (!m_SeedTable) return;
    const auto row = ResourceTable::Get(packed->Tid());
    ShowPackedIcon(row && !row->icon.empty() ? LoadSprite(row->icon) : nullptr);
  }

  /// Lists the building's entity when the seed can be planted in it.
  void CheckCollider(Ptr<Component> component) {
    // The seed has to be known first: a building that enters before SetResource is not listed by
    // that enter.
    if (!m_SeedTable || !m_EntityUidList || !m_FlowIdList) return;
    const Ref<Entity> entity = EntityOf(component);
    if (!entity || std::ranges::count(m_SeedTable->entity, entity->Tid()) == 0) return;
    if (std::ranges::count(*m_EntityUidList, entity->Uid()) != 0) return;
    const auto kind = tarnwick::table::EntityTable::Get(entity->Tid());
    if (!kind) return;
    // The first flow with the planting template is taken, and a building that has none is not
    // listed. Uid and flow are pushed together, which keeps the two lists aligned.
    for (const int64_t flowId : kind->flowIds) {
      const auto flow = tarnwick::table::EntityFlowTable::Get(flowId);
      if (!flow || flow->template_ != EntityFlowTemplateCodeCode::TOOL_BALL_PLANT) continue;
      m_EntityUidList->push_back(entity->Uid());
      m_FlowIdList->push_back(flowId);
      return;
    }
  }

 protected:
  void Begin() override {
    m_EntityUidList.emplace();
    m_FlowIdList.emplace();
  }
  void OnEntered(Ptr<Collider> collider) override { CheckCollider(collider); }
  void OnLeft(Ptr<Collider> collider) override {
    if (Fired() || !m_EntityUidList || !m_FlowIdList) return;
    const Ref<Entity> entity = EntityOf(collider);
    if (!entity) return;
    const auto found = std::ranges::find(*m_EntityUidList, entity->Uid());
    if (found == m_EntityUidList->end()) return;
    // Taken before the erase, which invalidates the iterator; the same index then removes the
    // matching flow.
    const auto index = found - m_EntityUidList->begin();
    m_EntityUidList->erase(found);
    m_FlowIdList->erase(m_FlowIdList->begin() + index);
  }

 private:
  // Goes from the collider's object to its building, then by uid to the logic entity; null when
  // any step is missing, which the callers take as not plantable.
  static Ref<Entity> EntityOf(Ptr<Component> component) {
    const Ptr<SpriteBuilding> building =
        component && component->Owner() ? component->Owner()->FindComponent<SpriteBuilding>() : nullptr;
    const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
    const Ref<Int64> uid = building ? building->EntityUid() : nullptr;
    return uid && logic ? logic->GetEntity(uid->Value()) : nullptr;
  }
  /// The plantings that would succeed here, and the ball's wear, go as one request.
  void Execute() override {
    if (!m_EntityUidList || !m_FlowIdList) return;
    const Ptr<ThreadManager> threads = ThreadManager::Instance();
    // Without a thread manager or a ball nothing can be sent, so the pre-deduction is released
    // here. Otherwise Plant takes over that duty.
    if (!threads || !m_Resource) {
      m_EntityUidList.reset();
      m_FlowIdList.reset();
      return ReleasePreDeduction(m_Resource);
    }
    // The lists move into the task and the ball is captured by reference count, so the worker does
    // not need this component, which may be gone by then.
    threads->Do(
        nullptr,
        [entities = std::move(*m_EntityUidList), flows = std::move(*m_FlowIdList), ball = m_Resource]() mutable {
          Plant(std::move(entities), std::move(flows), ball);
        },
        "FightHarmForSeedToolBall.Execute");
    // The moved-from optionals still hold a value; the resets make a second Execute return at its
    // first check.
    m_EntityUidList.reset();
    m_FlowIdList.reset();
  }

  static tarnwick::RequestParams BallParameter(Uid ball) {
    tarnwick::RequestParams params;
    const auto codec = GetExternalAction<ICodec>();
    params[ComputeUnitCode::CLIENT_PARAM_RESOURCE_UID].push_back(codec ? codec->EncodeServer(Int64::New(ball))
                                                                       : std::string());
    return params;
  }

  /// On the worker.
  static void Plant(std::vector<int64_t> entities, std::vector<int64_t> flows, Ref<orvanta::Resource> ball) {
    const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
    const Ptr<TransactionManager> transactions = TransactionManager::Instance();
    if (!logic) {
      // Plant runs on the worker, so the release is handed to the main thread.
      ThreadManager::Instance()->DoInMainThread(
          nullptr, [ball] { ReleasePreDeduction(ball); }, "FightHarmForSeedToolBall.Execute");
      return;
    }
    // A trial that leaves no trace: a planting that would fail here is not sent.
    if (transactions && transactions->Start()) {
      // Rolls back when the scope ends, after the last trial, so all trials run inside the same
      // transaction.
      ScopeExit rolledBack([&] { transactions->Break(); });
      // Runs backwards so that erasing is possible on the way, and erases from both lists at the
      // same index: if the second of three fails, the first and third keep their own flows.
      for (size_t i = entities.size(); i-- > 0;) {
        if (logic->DoClient(entities[i], flows[i], BallParameter(ball->Uid()), /*showError=*/false)) continue;
        entities.erase(entities.begin() + static_cast<std::ptrdiff_t>(i));
        flows.erase(flows.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
    // The logic entity that carries the player's tool balls: the first of its kind, as the equipment state takes it.
    const std::vector<Ref<Entity>> carriers = logic->EntitiesOfKind(EntityCodeCode::TOOL_BALL);
    // The wear is appended last and is sent even when no planting is left: two plantings give
    // three requests, none gives one. Without a carrier entity its uid is 0.
    entities.push_back(carriers.empty() ? 0 : carriers.front()->Uid());
    flows.push_back(EntityFlowCodeCode::TOOL_BALL_REDUCE_DURABILITY);
    std::vector<tarnwick::FlowRequest> requests;
    for (size_t i = 0; i < entities.size(); ++i)
      requests.push_back({entities[i], flows[i], BallParameter(ball->Uid())});
    logic->DoServer(
        std::move(requests),
        [ball](bool success) {
          // Released whatever the outcome. The durability is read from the ball only after that,
          // and stored only on success.
          ReleasePreDeduction(ball);
          const Ptr<FightPersistenceDataManager> persistence = FightPersistenceDataManager::Instance();
          const Ref<Int64> durability = As<Int64>(ball->GetExtra(tarnwick::table::ResourcePropertyCode::DURABILITY));
          if (success && durability && persistence)
            persistence->SetResourceDurability(ball->Uid(), durability->Value());
        },
        /*showError=*/false, /*allowPartialFailure=*/true);
  }

  // Parallel to m_FlowIdList: index i in both describes one planting, so every insert and erase
  // has to touch both. Like the tool blast's target list, they have a value only from Begin until
  // Execute.
  std::optional<std::vector<int64_t>> m_EntityUidList;
  std::optional<std::vector<int64_t>> m_FlowIdList;
  RowPtr<SeedInfoTable> m_SeedTable;
};

// ToolBallBlast has no description of its own, so each leaf registers the inherited fields; a new
// one in the base has to be added to both.
DESCRIBE(FightHarmForEquipmentToolBall, "Project.Fight")
    .Field(FIELD(resourceFlyTemplate))
    .Field(FIELD(root))
    .Field(FIELD(animator))
    .Field(FIELD(effectRangeCollider))
    .Field(FIELD(toolType))
    .Field(FIELD(attachedResIconRenderers));
DESCRIBE(FightHarmForSeedToolBall, "Project.Fight")
    .Field(FIELD(root))
    .Field(FIELD(animator))
    .Field(FIELD(effectRangeCollider))
    .Field(FIELD(attachedResIconRenderers));

}  // namespace project
