/*
 * Builds a small fight world from inline tables and abilities and takes two figures from it: how
 * the time of a hit grows from 10 sprites to 1,000, and how many heap allocations one frame of 200
 * walking sprites makes. Filling the world first clears the last one, then adds sprites and
 * attaches a cloned ability to each. Both figures check that the work really happened, by the
 * target's lost hit points or the sprites' speed, and throw otherwise.
 */
#include "fight_scene/fight.h"
#include "display/physics/colliders.h"
#include "display/physics/physics_body.h"
#include "display/render/components/camera.h"
#include "engine/frame/frame.h"
#include "fight_scene/ability/ability.h"
#include "fight_scene/ability/move_effects.h"
#include "fight_scene/asset/nodes_asset.h"
#include "orvanta/time/time.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/common.h"
#include "project/fight/sprite/fight_updater.h"
#include "project/fight/sprite/sprite_fight.h"
#include "project/fight/sprite_effects/harm_effects.h"
#include "rules/table/fight.schema.h"
#include "support/figure.h"
#include "support/orvanta/runtime_fixture.h"
#include "support/rules/fight_attribute_types.h"
#include "support/tarnwick/tables.h"

namespace project {
namespace {

using Attribute = FightAttributeTypeCode;
using fight_scene::container::Ability;

/// Sprites that never die (a billion hit points, 2 lost a hit) and walk 3 units a second, in a world without walls.
class FightingSprites : public RuntimeTest {
 public:
  FightingSprites() {
    Start<TransactionManager>();
    InstallTable<FightAttributeTypeTable>(R"({
      "1001001": {"tid": 1001001, "base_value": 100, "calc": 2},
      "1002001": {"tid": 1002001, "base_value": 100, "calc": 1},
      "1003001": {"tid": 1003001, "base_value": 100, "calc": 1},
      "1003002": {"tid": 1003002, "base_value": 10000, "calc": 1},
      "3001009": {"tid": 3001009, "base_value": 1, "calc": 1}
    })");
    CompleteFightAttributeTypes();
    InstallTable<FightConstantTable>(R"({"1": {"tid": 1, "value": 1}, "2": {"tid": 2, "value": 1}})");
    InstallTable<FightAttributeTable>(
        R"({"40": {"tid": 40, "attributes": [1001001, 1002001, 1003001], "values": [100000000000, 300, 200]}})");
    InstallTable<FightSpriteTable>(R"({"7": {"tid": 7, "attribute": 40}})");
    SceneObject::Create("FightUpdater")->AddComponent<FightUpdater>();
    const Ptr<SceneObject> view = SceneObject::Create("Camera");
    view->SetTag(std::string(Camera::kMainTag));
    view->AddComponent<Camera>();
    m_Harm = Read(R"({"$type": "Project.Fight.Effect.FightEffectHarmNormal"})");
    m_Walk = Read(R"({"$type": "Fight.Effect.FightEffectMoveToTargetPositionByLine"})");
  }
  ~FightingSprites() override { TearDown(); }
  void TestBody() override {}

  /// `count` sprites a unit apart, each with a fired ability of the harm effect; the first attacks the second.
  void Fill(int count) {
    Clear();
    for (int i = 0; i < count; ++i) {
      // Rows of 100: sprite 245 stands at (45, 2), and 1,000 sprites fill ten rows.
      const Ptr<SpriteFight> sprite = AddSprite({static_cast<float>(i % 100), static_cast<float>(i / 100), 0});
      Fire(m_Harm, sprite);
    }
    Step();
  }
  /// `count` sprites that head for points far away, and keep walking.
  void FillWithWalkers(int count) {
    Clear();
    for (int i = 0; i < count; ++i) {
      // Rows of 20, two units apart: sprite 45 stands at (10, 4).
      const Vec3 at{static_cast<float>(i % 20) * 2, static_cast<float>(i / 20) * 2, 0};
      const Ptr<SpriteFight> sprite = AddSprite(at);
      Step();  // the sprite's fight is initialised in its first frame
      const Ref<Ability> walk = Attach(m_Walk, sprite);
      // Child 10 is the effect's id in the text that Read builds. The target has to be set between
      // attaching and firing, so Fire, which does both at once, cannot serve here.
      const auto mover = As<fight_scene::effect::FightEffectMoveToTargetPosition>(walk->GetChild(10));
      // The way is about 1.41 million units long, which takes more than five days at 3 units a
      // second, so no walker arrives during a measurement.
      mover->SetTargetPosition(at + Vec3{1e6f, 1e6f, 0});
      if (walk->Fire(orvanta::Time::NowMillisecond()) != Ability::Status::Success) throw Error("A walk did not start");
    }
    // Lets the work of the first frames pass, so that the frame counted afterwards is a steady
    // one.
    for (int frame = 0; frame < 10; ++frame) Step();
  }

  /// One hit of the first sprite on the second, from the opening of the pairing to its close.
  void Hit() {
    // Needs at least two sprites from Fill; with fewer, at() throws.
    const Ref<fight_scene::Fight> from = m_Sprites.at(0)->Fight(), to = m_Sprites.at(1)->Fight();
    from->AttackBegin(to);
    from->AttackEnd(to);
  }
  int64_t TargetHp() const { return m_Sprites.at(1)->Fight()->Attr().AttributeMap->GetItem(Attribute::HP)->Value(); }
  // A sprite without a body counts as not walking. The threshold of 1 lies well below the walking
  // speed of 3.
  bool AllWalk() const {
    return std::ranges::all_of(m_Sprites, [](const Ptr<SpriteFight>& sprite) {
      const Ptr<PhysicsBody> body = sprite->Owner()->FindComponent<PhysicsBody>();
      return body && body->Velocity().Length() > 1;
    });
  }

 private:
  // Wraps one effect in an ability with two children: the effect as node 10 and a
  // FightEffectForever as node 11. The effect arrives as a whole JSON object, and its outer braces
  // are cut off so that its members can follow "id": 10 in the same node. Doubled braces in the
  // pattern come out as single ones.
  static Ref<fight_scene::asset::AbilitiesAsset> Read(std::string_view effect) {
    const std::string text = Format(R"({{"abilityIds": [1], "nodes": [
        {{"$type": "Fight.Container.Ability", "id": 1, "children": [10, 11]}},
        {{"id": 10, {0}}},
        {{"$type": "Fight.Effect.FightEffectForever", "id": 11}}]}})",
                                    effect.substr(1, effect.size() - 2));
    return Cast<fight_scene::asset::AbilitiesAsset>(
        fight_scene::asset::AbilitiesAsset::Read({"bench.abilities", text}));
  }
  Ptr<SpriteFight> AddSprite(Vec3 at) {
    const Ptr<SceneObject> object = SceneObject::Create("Sprite");
    object->GetTransform()->SetPosition(at);
    object->AddComponent<BoxCollider>();
    object->AddComponent<PhysicsBody>();
    return m_Sprites.emplace_back(object->AddComponent<SpriteFight>([&](SpriteFight& sprite) {
      // The sprite is not in the list yet when this runs, so the first gets -1 and the second -2.
      // After Clear the numbers start again from -1.
      sprite.uidInScene = -static_cast<int32_t>(m_Sprites.size()) - 1;
      sprite.spriteId = 7;
    }));
  }
  Ref<Ability> Attach(const Ref<fight_scene::asset::AbilitiesAsset>& asset, Ptr<SpriteFight> sprite) {
    // Cloning gives each sprite an ability of its own, while the asset's single ability stays a
    // template for the next one.
    Ref<Ability> ability = Cast<Ability>(asset->Abilities().front()->Clone());
    ability->AddToTarget(sprite->Fight());
    ability->DoInitialize();
    return m_Abilities.emplace_back(ability);
  }
  void Fire(const Ref<fight_scene::asset::AbilitiesAsset>& asset, Ptr<SpriteFight> sprite) {
    if (Attach(asset, sprite)->Fire(orvanta::Time::NowMillisecond()) != Ability::Status::Success)
      throw Error("An ability did not fire");
  }
  void Clear() {
    // Abilities are disposed of and detached while the fights they are attached to still exist;
    // only then do the sprites go.
    for (const Ref<Ability>& ability : m_Abilities) {
      ability->DoDispose();
      ability->RemoveFromTarget();
    }
    m_Abilities.clear();
    for (const Ptr<SpriteFight>& sprite : m_Sprites) DestroyNow(sprite->Owner());
    m_Sprites.clear();
    Step();
  }

  Ref<fight_scene::asset::AbilitiesAsset> m_Harm, m_Walk;
  std::vector<Ptr<SpriteFight>> m_Sprites;
  std::vector<Ref<Ability>> m_Abilities;
};

// One hit through a harm effect among 1,000 fighting sprites, over one among 10: a hit costs what its pair costs.
FIGURE("fight.hit", 2) {
  FightingSprites world;
  const auto hits = [&](int sprites) {
    world.Fill(sprites);
    const int64_t before = world.TargetHp();
    const double seconds = bench::RunningSeconds([&] {
      for (int i = 0; i < 2'000; ++i) world.Hit();
    });
    // At 2 points a hit, 2,000 hits take 4,000 points. Without this check, a harm effect that
    // never ran would leave the time of an empty pairing as the figure.
    if (world.TargetHp() >= before) throw Error("The hits did no harm");
    return seconds;
  };
  return RatioOfTimes([&] { return hits(1'000); }, [&] { return hits(10); });
}

// The heap allocations of a steady frame in which 200 sprites walk.
FIGURE("fight.allocations", 0) {
  FightingSprites world;
  world.FillWithWalkers(200);
  // Checked before and after the counted frame, since a sprite that stands still would make it a
  // frame of something other than 200 walks.
  if (!world.AllWalk()) throw Error("Not every sprite walks");
  const double allocations = Allocations([] { engine::Frame::Step(); });
  if (!world.AllWalk()) throw Error("A sprite stopped");
  return allocations;
}

}  // namespace
}  // namespace project
