/*
 * Gives the entity provider tests a small world with one farm, and helpers that change it on the
 * worker and then let the providers catch up. Tests alter entities through Change, Put and Remove,
 * and read provider values after these return.
 */
#pragma once

#include "binding/common.h"
#include "binding/provider/entity/entity_provider.h"
#include "binding/provider/provider_test.h"
#include "orvanta/time/time.h"
#include "support/tarnwick/logic_test.h"

namespace binding {

/// A farm with plots below it, whose flow waits a minute.
class EntityProviderTest : public LogicTest {
 protected:
  // The first three must match the numbers in the content text below; kWater is not declared there
  // and serves as a key for dynamic properties.
  static constexpr int64_t kFarm = 100, kPlot = 200, kGrow = 201, kWater = 900;

  void SetUp() override {
    LogicTest::SetUp();
    Install(R"(
entity Farm = 100
entity Plot = 200  parent=Farm infinitely
  static Yield = 0  buffs=[5]
  variant LEVEL=0  Yield=[]
  variant LEVEL=1  Yield=[10, 11, 12]
  variant LEVEL=2  Yield=20
  flow Grow = 201  taskTides=[7, 8]
    Wait static.1=60000
)");
    farm = AddEntity(kFarm);
  }

  Ptr<DPEntityBase> ProviderOf(Ptr<Entity> entity) {
    return AddBound<DPEntityBase>("DPEntityByUid", {{"dataProvider", Given(Int64::New(entity->Uid()))}});
  }
  /// Commits a change on the worker, and lets the providers hear of it.
  void Change(const std::function<void()>& change) {
    CommitOnWorker(change);
    Settle();
    Step();
  }
  Ref<Entity> Put(Uid uid, Tid tid, int64_t index) {
    Ref<Entity> entity = Entity::New(uid, tid, index, 0);
    Change([&] { Manager().AddEntity(entity); });
    return entity;
  }
  // The entity is fetched first, as it is still needed after its removal. It is recycled in the
  // same job, before the empty Change lets the providers hear.
  void Remove(Uid uid) {
    OnWorker([&] {
      const Ref<Entity> entity = Manager().GetEntity(uid);
      Manager().RemoveEntity(uid);
      entity->Recycle();
    });
    Change([] {});
  }
  // Unlike Put, this does not let the providers hear. An ago of 20'000 leaves 40'000 of the
  // minute, before any skip.
  Ref<FlowRunning> Suspend(Ptr<Entity> entity, int64_t ago, int64_t skip) {
    auto flow = FlowRunning::New();
    flow->StartTime()->SetValue(Time::NowMillisecond() - ago);
    flow->Duration()->SetValue(60'000);
    flow->SkipDuration()->SetValue(skip);
    OnWorker([&] { entity->FlowRunningMap()->SetItem(kGrow, flow); });
    return flow;
  }

  Ref<Entity> farm;
};

}  // namespace binding
