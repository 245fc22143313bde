#include "base/text/text.h"
#include "engine/frame/waiting.h"
#include "support/figure.h"
#include "support/project/whole_client.h"
#include "tarnwick/runtime/tarnwick_manager.h"
#include "tarnwick/table/compute_unit_code.schema.h"
#include "tarnwick/table/logic_code.schema.h"

namespace project {
namespace {

/// A client with as many entities as a measurement asks for. The flows work on a farm of their own: a new child sends
/// its parent's whole record, and the figures are about the entities that a flow does not touch.
class ClientWithFarm : public WholeClientTest {
 public:
  ClientWithFarm() {
    StartGame(R"(
      entity Farm = 10
      entity Plot = 20  parent=Farm infinitely
        flow Create = 21  clientExecute
          UPGRADE
          DURABILITY_INITIALIZE VALUE=1
        flow Tend = 22  clientExecute
          DURABILITY_INITIALIZE VALUE=5
          DURABILITY_INCREASE VALUE=2
          DURABILITY_REDUCE VALUE=1
          NOW_TIME
          DYNAMIC_PROPERTY_FOR_INT64 on=DURABILITY
          STATIC_PROPERTY_FOR_INT64 INT64=3
          ENTITY_UID_LIST_FOR_PARENT
          DURABILITY_INITIALIZE VALUE=1 on=INTEGER
          DURABILITY_INCREASE VALUE=1 on=INTEGER
          DURABILITY_INCREASE VALUE=1 on=NON_NEG_INTEGER
    )");
    for (const auto& [uid, kind, parent] : {std::tuple(kFarm, "Farm", Uid{0}), {kPlot, "Plot", kFarm}}) {
      pb::entity& entity = (*saved.logic.mutable_entity_map())[uid];
      entity.set_uid(uid);
      entity.set_tid(Id(kind));
      entity.set_index(1);
      entity.set_parent(parent);
    }
    LogIn();
    OnWorker([] {
      for (const Tid property : {DynamicPropertyCode::LEVEL, DynamicPropertyCode::NON_NEG_INTEGER}) {
        Logic().GetEntity(kPlot)->DynamicPropertyMap()->SetItem(property, 1);
      }
    });
  }
  void TestBody() override {}

  /// The time of so many requests, each with its check run, real run, commit and write-back. A first round is not
  /// counted: it pays for the allocator's tidying up after the other side of the comparison.
  double Time(int entities, const char* flow, int requests) {
    Round(entities, flow, requests);
    return Round(entities, flow, requests);
  }

 private:
  static constexpr Uid kFarm = 1, kPlot = 2;

  static TarnwickManager& Logic() { return *TarnwickManager::Instance(); }

  double Round(int entities, const char* flow, int requests) {
    const Tid flowTid = Id(flow);
    const Uid subject = flowTid == Id("Plot.Create") ? 0 : kPlot;
    RequestParams params;
    AddRequestParam(params, ComputeUnitCode::UPGRADE, Int64::New(kFarm));
    OnWorker([&] { Resize(entities); });
    WaitUntil([] { return Waiting::List().empty(); });

    const double seconds = OnWorker([&] {
      return bench::Seconds([&] {
        for (int i = 0; i < requests; ++i) {
          if (!Logic().DoNow(subject, flowTid, params, {})) throw Error("The flow failed: " + Join(log.Errors(), "; "));
        }
      });
    });
    for (int i = 0; i < requests; ++i) {
      if (TakeSync().update_entities().empty()) throw Error("The flow was not written back");
    }
    return seconds;
  }

  /// Uids run from 1 without a gap.
  void Resize(int entities) {
    const Ref<Entity> farm = Logic().GetEntity(kFarm);
    for (const Ref<Int64>& created : farm->Children()) Logic().RemoveEntity(created->Value());
    farm->Children()->Clear();
    for (Uid uid = Logic().LargestUid(); uid > entities; --uid) Logic().RemoveEntity(uid);
    for (Uid uid = Logic().LargestUid() + 1; uid <= entities; ++uid) {
      Logic().AddEntity(Entity::New(uid, Id("Plot"), uid, 0));
    }
  }
};

FIGURE("flow.scale", 2) {
  ClientWithFarm game;
  return RatioOfTimes([&] { return game.Time(5'000, "Plot.Tend", 50); },
                      [&] { return game.Time(100, "Plot.Tend", 50); });
}

FIGURE("flow.create", 3) {
  ClientWithFarm game;
  return RatioOfTimes([&] { return game.Time(5'000, "Plot.Create", 20); },
                      [&] { return game.Time(100, "Plot.Create", 20); });
}

}  // namespace
}  // namespace project
