/*
 * Runs fighting sprites inside a small test scene and checks that hit points, activity, collider,
 * interaction state and flush callbacks change together. The fixture installs one attribute row
 * and the stage, then builds a sprite by the name of its kind and counts its flushes. Writes to
 * the hit points need a Step before their effects can be checked, while SetActive and SetEnabled
 * are checked straight after the call. Later tests cover sprites linked to an entity provider, the
 * shared list of elite monsters, and drawing and visibility across death and revival.
 */
#include "project/fight/sprite/sprite_fight.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_linked_kinds.h"

#include "display/physics/colliders.h"
#include "display/render/components/camera.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/base/global_variable.h"
#include "project/fight/sprite/fight_updater.h"
#include "project/fight/sprite/global_variable_serialization.h"
#include "rules/table/fight.schema.h"
#include "support/orvanta/runtime_fixture.h"
#include "support/project/fight_stage.h"
#include "support/tarnwick/tables.h"

namespace project {
/// Provides the entity a test gives it.
class GivenEntity : public DPEntityBase {
  REFLECTED(GivenEntity);

 public:
  // The entity is stored before ReDoInitialize runs, because Initialize hands out whatever m_Given
  // holds at that moment. A second call replaces the first entity, which is how a test makes a
  // provider change its entity.
  void Give(Ref<Entity> entity) {
    m_Given = std::move(entity);
    ReDoInitialize();
  }
  int64_t EntityTid() const override { return 0; }

 private:
  Ref<Object> Initialize() override { return m_Given; }

  Ref<Entity> m_Given;
};

DESCRIBE(GivenEntity, "Tests.Sprite");

namespace {

using Code = FightAttributeTypeCode;

class FightingSprites : public orvanta::RuntimeTest {
 protected:
  void SetUp() override {
    // The hit points are watched through the main thread's change events, which the transactions deliver.
    Start<TransactionManager>();
    InstallFightRows();
    // The key 7 has to match the spriteId that AddSprite sets. The two flush times come back from
    // GetFlushTime as the pair 30, 90.
    InstallTable<FightSpriteTable>(
        R"({"7": {"tid": 7, "attribute": 40, "level": 1, "min_flush_time": 30, "max_flush_time": 90}})");
    AddFightStage();
  }

  /// A fighting sprite of the kind, with its own collider and the attributes of sprite row 7.
  Ptr<SpriteFight> AddSprite(std::string_view kind, int32_t uid) {
    const Ptr<SceneObject> object = SceneObject::Create(std::string(kind));
    // Each call overwrites the fixture's collider, so it belongs to the sprite added last. A test
    // that adds two sprites can't check the first one's collider through it.
    collider = object->AddComponent<BoxCollider>();
    const TypeInfo* type = TypeRegistry::Find(Format("Project.Fight.Sprite.{0}", kind));
    EXPECT_TRUE(type) << kind;
    // The uid and the row id are set in the callback passed to AddComponent, so the component has
    // them as part of being added and not at some later point.
    const Ptr<SpriteFight> sprite = Cast<SpriteFight>(object->AddComponent(*type, [&](Component& made) {
      auto& fighting = static_cast<SpriteFight&>(made);
      fighting.uidInScene = uid;
      fighting.spriteId = 7;
    }));
    // The counter is attached once AddComponent has returned, so only flushes from here on are
    // counted.
    sprite->OnFlush = [this](Ptr<SpriteFight>) { ++flushes; };
    return sprite;
  }

  static int64_t Hp(const Ptr<SpriteFight>& sprite) {
    return sprite->Fight()->Attr().AttributeMap->GetItem(Code::HP)->Value();
  }
  static void SetHp(const Ptr<SpriteFight>& sprite, int64_t hp) {
    sprite->Fight()->Attr().AttributeMap->GetItem(Code::HP)->SetValue(hp);
  }

  Ptr<BoxCollider> collider;
  int flushes = 0;
};

TEST_F(FightingSprites, DeathFollowsTheHitPointsOfSpritesMadeAtRunTime) {
  struct Case {
    const char* kind;
    int32_t uid;
    bool dies;
    bool keepsInteraction;
  };
  // A uid of 0 stands for a sprite made at run time, any other for an authored one. The third row
  // differs from the first only in keeping its interaction state after death.
  const std::vector<Case> cases = {
      {"SpriteFight", 0, true, false},
      {"SpriteFight", 5, false, true},  // an authored sprite dies when the scene state says so
      {"SpriteMonster", 0, true, true},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(Format("{0} {1}", each.kind, each.uid));
    flushes = 0;
    const Ptr<SpriteFight> sprite = AddSprite(each.kind, each.uid);
    Step(3);
    // The hit points must start above zero, or writing 0 below would be no change and the case
    // would prove nothing.
    ASSERT_GT(Hp(sprite), 0);
    SetHp(sprite, 0);
    Step();  // the change reaches the main thread's handlers with the frame
    EXPECT_EQ(sprite->Active(), !each.dies);
    EXPECT_EQ(sprite->InteractionState(), each.keepsInteraction);
    EXPECT_EQ(collider->Enabled(), !each.dies);
    EXPECT_EQ(flushes, each.dies ? 1 : 0);
    DestroyNow(sprite->Owner());
  }
}

TEST_F(FightingSprites, RevivalRefillsTheKindsThatRefill) {
  const Ptr<SpriteFight> point = AddSprite("SpriteResourcePoint", 3);
  Step(3);
  EXPECT_EQ(flushes, 1) << "an authored sprite shows itself to the generator before its first frame";
  // Clearing the count drops the flush from the start, so the 1 expected below comes from the
  // deactivation alone.
  flushes = 0;
  const int64_t full = Hp(point);
  // Here death runs the other way: deactivating the sprite brings its hit points to 0, and
  // activating it restores the full amount. Both show without a Step.
  point->SetActive(false);
  EXPECT_EQ(Hp(point), 0);
  EXPECT_EQ(flushes, 1);
  EXPECT_FALSE(collider->Enabled());
  point->SetActive(true);
  EXPECT_EQ(Hp(point), full);
  EXPECT_TRUE(collider->Enabled());
  EXPECT_EQ(point->GetFlushTime(), (Vec2i{30, 90}));
}

TEST_F(FightingSprites, AttackersAreListedOnceAndLeaveWhenInactive) {
  const Ptr<SpriteFight> target = AddSprite("SpriteFight", 1);
  const Ptr<SpriteFight> attacker = AddSprite("SpriteFight", 2);
  int added = 0, removed = 0;
  target->OnAttackerAdd.Add(target, [&](Ptr<SpriteFight>) { ++added; });
  target->OnAttackerRemove.Add(target, [&](Ptr<SpriteFight>) { ++removed; });
  // Three calls leave one entry and one added event: the repeat and the null are both ignored.
  target->AddAttacker(attacker);
  target->AddAttacker(attacker);
  target->AddAttacker(nullptr);
  EXPECT_EQ(added, 1);
  EXPECT_EQ(target->AttackerList().size(), 1u);
  // Deactivating the attacker is enough for the target to drop it and raise the remove event;
  // nothing calls the target directly.
  attacker->SetActive(false);
  EXPECT_EQ(removed, 1);
  EXPECT_TRUE(target->AttackerList().empty());
}

TEST_F(FightingSprites, AnImmortalTreePassesThroughDeathAndBackInOneChange) {
  const Ptr<SpriteFight> tree = AddSprite("SpriteImmortalTree", 0);
  Step(3);
  const int64_t full = Hp(tree);
  std::vector<bool> activity;
  // Every activity change is recorded in order, so a death and revival within one frame still
  // shows as false then true, although Active reads true before and after.
  const Subscription watch = tree->OnActiveChange.Subscribe(this, [&](bool active) { activity.push_back(active); });

  SetHp(tree, 0);
  Step();
  EXPECT_TRUE(tree->Active()) << "a sprite made at run time would have died here";
  EXPECT_EQ(Hp(tree), full);
  EXPECT_EQ(flushes, 1);
  EXPECT_EQ(activity, (std::vector<bool>{false, true}));
  EXPECT_TRUE(collider->Enabled());
  EXPECT_FALSE(tree->ColliderStateIgnoreDeath);

  // Only a fall from alive to dead of an active tree counts.
  flushes = 0;
  // Half the hit points gives the tree a living value first, so the later write of 0 is a real
  // fall and only the inactive state can stop the reaction.
  SetHp(tree, full / 2);
  Step();
  tree->SetActive(false);
  // The deactivation just above was itself recorded and may have flushed, so both records are
  // emptied before the fall under test.
  activity.clear();
  flushes = 0;
  SetHp(tree, 0);
  Step();
  EXPECT_FALSE(tree->Active());
  EXPECT_TRUE(activity.empty());
  EXPECT_EQ(flushes, 0);
}

TEST_F(FightingSprites, LinkedKindsFollowTheEntityOfTheirProvider) {
  for (const char* kind : {"SpriteBuilding", "SpriteResourcePointForInteract", "SpriteImmortalTree"}) {
    for (const bool entityAtStart : {true, false}) {
      SCOPED_TRACE(Format("{0} {1}", kind, entityAtStart));
      const Ptr<SceneObject> object = SceneObject::Create(kind);
      object->AddComponent<BoxCollider>();
      // The provider is added before the sprite, so it is already on the object when the sprite
      // starts. In half of the six runs it has no entity yet.
      const Ptr<GivenEntity> provider = object->AddComponent<GivenEntity>([&](GivenEntity& given) {
        if (entityAtStart) given.Give(Entity::New(42, 1, 1, 0));
      });
      const TypeInfo* type = TypeRegistry::Find(Format("Project.Fight.Sprite.{0}", kind));
      ASSERT_TRUE(type);
      const Ptr<Component> sprite = object->AddComponent(*type, [](Component& made) {
        auto& alive = static_cast<SpriteAlive&>(made);
        alive.uidInScene = 4;
        alive.spriteId = 7;
      });
      auto* linked = dynamic_cast<ISpriteEntityLinked*>(sprite.Get());
      ASSERT_TRUE(linked);
      const auto uid = [&] {
        // SpriteImmortalTree has no branch of its own and is read through one of these two casts.
        // A kind added to the list that is neither type needs another branch here.
        if (auto* building = dynamic_cast<SpriteBuilding*>(sprite.Get())) return building->EntityUid()->Value();
        return dynamic_cast<SpriteResourcePointForInteract*>(sprite.Get())->EntityUid()->Value();
      };
      Step(3);
      // Without an entity the uid reads 0 and the sprite stays out of the linked set; it joins
      // once the provider gives it one.
      EXPECT_EQ(uid(), entityAtStart ? 42 : 0);
      EXPECT_EQ(ISpriteEntityLinked::LinkedSet().Contains(linked), entityAtStart);

      provider->Give(Entity::New(43, 1, 1, 0));
      Step();
      EXPECT_EQ(uid(), 43) << "a rebuild of the provider brings the new entity's uid";
      EXPECT_TRUE(ISpriteEntityLinked::LinkedSet().Contains(linked));

      // Destroying the object must also take the sprite out of the shared set, which outlives each
      // run of the loop.
      DestroyNow(object);
      EXPECT_FALSE(ISpriteEntityLinked::LinkedSet().Contains(linked));
    }
  }
}

TEST_F(FightingSprites, AnEliteMonsterIsListedWhileEnabled) {
  const Ref<List<Int64>> fighting = List<Int64>::New();
  GlobalVariable::Declare(900, fighting);
  // The sprite finds its list through this component, which names variable 900, so both the
  // variable and the component must exist before the elite monster is added.
  SceneObject::Create("Names")->AddComponent<GlobalVariableSerialization>(
      [](GlobalVariableSerialization& names) { names.monsterEliteFightingUidList = 900; });
  const Ptr<SpriteFight> elite = AddSprite("SpriteMonsterElite", 12);
  const Ptr<List<Int64>> listed = Cast<List<Int64>>(GlobalVariable::GetVariable(900));
  ASSERT_EQ(listed->Count(), 1);
  EXPECT_EQ(Cast<Int64>(listed->GetItem(0))->Value(), 12);
  // Disabling the component removes the uid even though the sprite itself still exists.
  elite->SetEnabled(false);
  EXPECT_EQ(listed->Count(), 0);
}

TEST_F(FightingSprites, AHidingResourcePointIsNotDrawnWhileDead) {
  // Both kinds go through the same death and revival; the flag is the render state expected in
  // between.
  for (const auto& [kind, drawnDead] :
       {std::pair{"SpriteResourcePoint", true}, {"SpriteResourcePointForHide", false}}) {
    SCOPED_TRACE(kind);
    const Ptr<SpriteFight> point = AddSprite(kind, 3);
    Step(3);
    ASSERT_TRUE(point->RenderState());
    point->SetActive(false);
    EXPECT_EQ(point->RenderState(), drawnDead);
    point->SetActive(true);
    EXPECT_TRUE(point->RenderState());
    DestroyNow(point->Owner());
  }
}

TEST_F(FightingSprites, ARevivedSpriteShowsAgain) {
  const Ptr<SpriteFight> sprite = AddSprite("SpriteFight", 4);
  Step(3);
  sprite->SetActive(false);
  // Visibility is switched off while the sprite is inactive, so only the activation that follows
  // can turn it on again.
  sprite->SetVisible(false);
  sprite->SetActive(true);
  EXPECT_TRUE(sprite->Visible());
}

}  // namespace
}  // namespace project
