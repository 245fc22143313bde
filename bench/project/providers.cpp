/*
 * Holds two figures on the cost of bound providers. The first changes a single stack of a bag and
 * times how 1,000 counts of that resource take it, with 10,000 stacks over 1,000. The second boots
 * a scene of 400 plots and compares the median frame with 2,500 idle providers to the one without
 * them. Both destroy their providers after measuring, so that runs on the same fixture do not pile
 * up.
 */
#include "binding/provider/entity/entity_provider.h"
#include "display/animation/animator.h"
#include "display/animation/animator_controller.h"
#include "display/window/window.h"
#include "engine/assets/assets.h"
#include "orvanta/time/time.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/common.h"
#include "support/binding/binding_test.h"
#include "support/engine/temp_content.h"
#include "support/figure.h"
#include "support/project/scene_world.h"
#include "support/rules/game_logic_test.h"

namespace project {

/// An entity provider over a given entity.
class BenchEntity : public DPEntityBase {
  REFLECTED(BenchEntity);

 public:
  // Null until it is assigned after the component has been added; EntityTid answers 0 until then.
  Ref<Entity> entity;
  int64_t EntityTid() const override { return entity ? entity->Tid() : 0; }

 private:
  Ref<Object> Initialize() override { return entity; }
};
DESCRIBE(BenchEntity, "Bench");

namespace {

/// A player whose bag holds stacks of 10 wood, and screens that count them.
class Holdings : public GameLogicTest {
 public:
  Holdings() {
    SetUp();
    Install(R"(
      table ResourceTable  db_type=2
        Wood = 11
        Stone = 12
    )");
  }
  ~Holdings() override { TearDown(); }

 protected:
  // Wood has db_type 2, which goes to container 1 in stacks of 10. A login with 100,000 wood
  // therefore makes 10,000 stacks, which fit the base capacity of 20,000.
  std::string BaseContent() const override {
    return std::string(R"(
table ResourceContainerTable  type=ResourceContainerTypeCode.RESOURCE
  1  base_capacity=20_000
  3  base_capacity=1_000_000 type=ResourceContainerTypeCode.CURRENCY
table ResourceDBTypeTable
  1  container=3 repeat_num=1_000_000
  2  container=1 repeat_num=10
)")
        .append(kTaskContent);
  }

 public:
  void TestBody() override {}

  /// One stack's pushed change, as 1,000 player counts hear it, while the bag holds so many stacks.
  double Time(int stacks) {
    LogIn({{"Wood", int64_t{10} * stacks}});
    std::vector<Weak<SceneObject>> counts;
    for (int i = 0; i < 1000; ++i) {
      const auto count = AddBound("DPResourceCountForPlayer", {{"dpResTid", Given(Int64::New(Id("Wood")))}});
      count->Value();
      counts.push_back(count->Owner());
    }
    Step(2);
    // Takes a stack from the middle of the bag, index 5,000 of 10,000, rather than one at either
    // end.
    const Ref<Resource> stack = Inventory().GetResourceContainer(1)->Resources()->GetItem(stacks / 2);
    double seconds = 0;
    for (int round = 0; round < 20; ++round) {
      OnWorker([&] {
        TransactionScope transaction;
        // Stacks start full at 10, so round 0 sets 5 and the values alternate from there: no round
        // writes the count already held. The last round sets 10 and leaves the stack full.
        stack->SetCount(round % 2 == 0 ? 5 : 10);
        transaction.Commit(/*requireSync=*/false);
      });
      // The transaction is committed before the clock starts; timed are the settling and the frame
      // in which the counts hear of it.
      seconds += RunningSeconds([&] {
        Settle();
        Step();
      });
    }
    for (const Weak<SceneObject>& count : counts) DestroyNow(count);
    return seconds;
  }
};

FIGURE("resource.count", 2) {
  Holdings holdings;
  return RatioOfTimes([&] { return holdings.Time(10'000); }, [&] { return holdings.Time(1'000); });
}

/// The farm ashore, drawn off screen at the game's size, with the crops' plots and fences standing in the scene.
class FarmScreen : public SceneWorldTest {
 public:
  FarmScreen() {
    SetUp();
    std::string objects = R"("Marker": {"components": {"SceneTid": {"sceneTid": 51}}},
        "Hero": {"components": {"ScenePlayerStub": {}}})";
    for (int row = 0; row < 20; ++row) {
      std::string plots;
      for (int plot = 0; plot < 20; ++plot) {
        // Doubled braces come out as single ones. Plot 3 of row 2 becomes "Plot3" at position [3,
        // 2], with a comma in front because it is not the first of its row.
        plots += Format(R"({0}"Plot{1}": {{"position": [{1}, {2}]}})", plot == 0 ? "" : ",", plot, row);
      }
      objects += Format(R"(, "Row{0}": {{"children": {{{1}}}}})", row, plots);
    }
    // Scene and controller are written before Boot, because the loop below waits for this scene to
    // come up.
    content.Write("shore.scene", "{\"objects\": {" + objects + "}}");
    content.Write("idle.controller",
                  R"({"layers": {"Base": {"states": {"Idle": {"clip": {"length": 1, "loop": true}}}}}})");
    Boot();
    // The farm is ready when the scene is found, the manager has stopped loading and the
    // transition is over. The frame limit turns a scene that never arrives into an error instead
    // of an endless loop.
    for (int frame = 0; !Scene::FindByPath("shore.scene") || Manager()->IsLoading() || Transition::IsLoading; ++frame) {
      if (frame > 100'000) throw Error("The farm never came up");
      Step();
    }
    m_Animator = SceneObject::Create("Farmer")->AddComponent<Animator>();
    m_Animator->SetController(Assets::Require<AnimatorController>("idle"));
  }
  ~FarmScreen() override { TearDown(); }
  void TestBody() override {}

  /// The median idle frame, with or without 1,000 buff lists of the farm, 1,000 counts of the bag and 500 polls of an
  /// animator.
  double IdleFrame(bool withProviders) {
    const Ref<Entity> farm = Entity::New(1, 100, 1, 0);
    for (int i = 0; i < 5; ++i) farm->BuffList()->AddItem(Buff::New(1, Time::NowMillisecond(), 3'600'000));
    const Ptr<BenchEntity> source = SceneObject::Create("Farm")->AddComponent<BenchEntity>();
    // Set before any provider is bound to the source, so their first read already finds the farm.
    source->entity = farm;
    std::vector<Weak<SceneObject>> added;
    const auto add = [&](std::string_view type, FieldValues fields) {
      const auto provider = AddBound(type, fields);
      provider->Value();
      added.push_back(provider->Owner());
    };
    // Without providers both loops run zero times, and everything else stays the same for the two
    // sides of the ratio.
    for (int i = 0; withProviders && i < 1000; ++i) {
      add("DPBuffListByGroupAndEntity", {{"entity", Ptr<DataProvider>(source)}});
      add("DPResourceCountForPlayer", {{"dpResTid", Given(Int64::New(10 + i % 2))}});
    }
    for (int i = 0; withProviders && i < 500; ++i) {
      add("DPAnimatorStatePlaying", {{"animator", Ptr<Component>(m_Animator)}, {"stateName", std::string("Idle")}});
    }
    Step(3);
    std::vector<double> frames;
    // Frames are timed one by one. Of the 31 sorted times, index 15 has 15 on either side, so a
    // few slow frames do not move the result.
    for (int frame = 0; frame < 31; ++frame) frames.push_back(RunningSeconds([&] { Step(); }));
    // The providers go first, while the source that the buff lists point to still exists.
    for (const Weak<SceneObject>& object : added) DestroyNow(object);
    DestroyNow(source->Owner());
    Step();
    std::ranges::sort(frames);
    return frames[frames.size() / 2];
  }

  // As a member it is opened before the constructor's body boots the scene, and it closes only
  // after TearDown in the destructor.
  display::Window window{{.width = 1280, .height = 720, .headless = true}};

 private:
  Weak<Animator> m_Animator;
};

FIGURE("providers.idle", 1.2) {
  FarmScreen farm;
  return RatioOfTimes([&] { return farm.IdleFrame(true); }, [&] { return farm.IdleFrame(false); });
}

}  // namespace
}  // namespace project
