#include "engine/animation/animator.h"
#include "engine/animation/animator_controller.h"
#include "engine/assets/assets.h"
#include "orvanta/time/time.h"
#include "orvanta/transaction/transaction_manager.h"
#include "support/engine/temp_content.h"
#include "support/figure.h"
#include "support/project/game_logic_test.h"
#include "support/tarnwick/binding_test.h"
#include "tarnwick/data_rendering/provider/entity/entity_provider.h"

namespace project {

/// An entity provider over a given entity.
class BenchEntity : public DPEntityBase {
  REFLECTED(BenchEntity);

 public:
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
      table TwBuffTable
        Haste = 1  life=3600
    )");
  }
  ~Holdings() override { TearDown(); }

 protected:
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
    const Ref<Resource> stack = Inventory().GetResourceContainer(1)->Resources()->GetItem(stacks / 2);
    double seconds = 0;
    for (int round = 0; round < 20; ++round) {
      OnWorker([&] {
        TransactionScope transaction;
        stack->SetCount(round % 2 == 0 ? 5 : 10);
        transaction.Commit(/*requireSync=*/false);
      });
      seconds += Seconds([&] {
        Settle();
        Step();
      });
    }
    for (const Weak<SceneObject>& count : counts) DestroyNow(count);
    return seconds;
  }

  /// The main thread's time for idle frames of a farm with a few buffs and a bag, with or without the providers that
  /// would watch them: 1,000 buff lists, 1,000 resource counts and 500 polls of an animator.
  double IdleFrames(bool withProviders, const Ptr<Animator>& animator) {
    LogIn({{"Wood", 200}, {"Stone", 30}});
    const Ref<Entity> farm = Entity::New(1, 100, 1, 0);
    for (int i = 0; i < 5; ++i) farm->BuffList()->AddItem(Buff::New(Id("Haste"), Time::NowMillisecond(), 3'600'000));
    const Ptr<BenchEntity> source = SceneObject::Create("Farm")->AddComponent<BenchEntity>();
    source->entity = farm;
    std::vector<Weak<SceneObject>> added;
    if (withProviders) {
      for (int i = 0; i < 1000; ++i) {
        const auto list = AddBound("DPBuffListByGroupAndEntity", {{"entity", Ptr<DataProvider>(source)}});
        list->Value();
        added.push_back(list->Owner());
        const auto count =
            AddBound("DPResourceCountForPlayer", {{"dpResTid", Given(Int64::New(Id(i % 2 ? "Wood" : "Stone")))}});
        count->Value();
        added.push_back(count->Owner());
      }
      for (int i = 0; i < 500; ++i) {
        const auto poll = AddBound("DPAnimatorStatePlaying",
                                   {{"animator", Ptr<Component>(animator)}, {"stateName", std::string("Idle")}});
        poll->Value();
        added.push_back(poll->Owner());
      }
    }
    Step(3);
    const double seconds = Seconds([&] { Step(30); });
    for (const Weak<SceneObject>& object : added) DestroyNow(object);
    DestroyNow(source->Owner());
    Step();
    return seconds;
  }
};

FIGURE("resource.count", 2) {
  Holdings holdings;
  return RatioOfTimes([&] { return holdings.Time(10'000); }, [&] { return holdings.Time(1'000); });
}

FIGURE("providers.idle", 1.2) {
  Holdings holdings;
  TempContent content;
  content.Write("idle.controller",
                R"({"layers": {"Base": {"states": {"Idle": {"clip": {"length": 1, "loop": true}}}}}})");
  const Ptr<Animator> animator = SceneObject::Create("Farmer")->AddComponent<Animator>();
  animator->SetController(Assets::Require<AnimatorController>("idle"));
  return RatioOfTimes([&] { return holdings.IdleFrames(true, animator); },
                      [&] { return holdings.IdleFrames(false, animator); });
}

}  // namespace
}  // namespace project
