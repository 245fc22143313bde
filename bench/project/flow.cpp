/*
 * Times flows that run on the client's worker, and compares a game of 5,000 entities with one of
 * 100 for a mixed flow, a creation and a growth step. The constructor starts the game from an
 * inline script and a saved farm and plot. Each round then resizes the set of entities, waits
 * until nothing is pending, times only the requests, and afterwards takes one sync for each
 * request to prove that it was written back.
 */
#include "base/text/text.h"
#include "engine/frame/waiting.h"
#include "project/common.h"
#include "support/figure.h"
#include "support/project/whole_client.h"
#include "tarnwick/runtime/tarnwick_manager.h"
#include "tarnwick/table/compute_unit_code.schema.h"
#include "tarnwick/table/logic_code.schema.h"

namespace project {
namespace {

/// A crop that drinks, has a water buff, and awaits an event that no measurement reaches.
constexpr std::string_view kRice = R"(
      table SeedInfoTable
        Rice = 1  grow_speed=1 lifecycle=[1, 2, 3] lifecycle_value=[0, 100, 400]
      table SeedWaterInfoTable
        Rice  water_need=1 water_cost_per_hour=1 water_percent_min=[0] water_percent_max=[100] water_buff=[Wet]
      table TwBuffTable
        Wet = 2
      table TaskTable
        Pests = 3  type=TaskTypeCode.PLANTING input=1
      table PlantingEventTable
        Pests  entities=[Plot] weight=1 lifecycle=[2] lifecycle_weight=[1]
      table CounterTypeTable
        PLANTATION_GROWTH_STEP  dynamic
      properties OnPlot = 1
        PLANTING_SEED_TID
        PLANTING_STATE
        PLANTING_LAST_CALCULATE_TIME
        PLANTING_ACCELERATE_TIME
        PLANTING_GROWTH_VALUE
        PLANTING_WATER
        PLANTING_FERTILITY_TID
        PLANTING_GIGANTISM
        PLANTING_EVENT_TID
        PLANTING_EVENT_GROWTH_VALUE
)";

/// A client with as many entities as a measurement asks for. The flows work on a farm of their own: a new child sends
/// its parent's whole record, and the figures are about the entities that a flow does not touch.
class ClientWithFarm : public WholeClientTest {
 public:
  // The flows are written to do like work on each repeat. Tend sets DURABILITY to 5, adds 2 and
  // takes 1, so each request ends at 6. Grow sets the last calculation time to now and deducts
  // 1,000, so each request calculates the same span, however long ago the previous one ran.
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
        flow Sow = 23  clientExecute
          HANDLE_VALUE_INT64_SETTING VALUE=Rice on=PLANTING_SEED_TID
          HANDLE_VALUE_INT64_SETTING VALUE=PlantStateCode.GROWING on=PLANTING_STATE
          HANDLE_VALUE_DOUBLE_SETTING VALUE=90 on=PLANTING_WATER
          F_PLANTING_GROWTH_EVENT_INITIALIZE
        flow Grow = 24  clientExecute
          now = NOW_TIME
          HANDLE_VALUE_INT64_SETTING_FOR_MEMORY VALUE=now on=PLANTING_LAST_CALCULATE_TIME
          HANDLE_VALUE_INT64_DEDUCT VALUE=1000 on=PLANTING_LAST_CALCULATE_TIME
          F_PLANTING_GROW_TIME TIME=now PAUSE_STATE_TID=PlantStateCode.SUSPENDED
          F_PLANTING_GROWTH_WATER_BUFF_CALCULATE NOW_TIME=now MAX_WATER=100
          F_PLANTING_GROWTH_EVENT_CALCULATE NOW_TIME=now
          F_PLANTING_GROWTH_VALUE_CALCULATE NOW_TIME=now RIPE_STATE_TID=PlantStateCode.RIPENING
    )" + std::string(kRice));
    // The farm has no parent (0), and the plot names the farm as its parent. Both records must be
    // in the save before LogIn.
    for (const auto& [uid, kind, parent] : {std::tuple(kFarm, "Farm", Uid{0}), {kPlot, "Plot", kFarm}}) {
      pb::entity& entity = (*saved.logic.mutable_entity_map())[uid];
      entity.set_uid(uid);
      entity.set_tid(Id(kind));
      entity.set_index(1);
      entity.set_parent(parent);
    }
    LogIn();
    OnWorker([] {
      // Tend initialises DURABILITY and INTEGER itself but only increases NON_NEG_INTEGER, which
      // therefore needs a value beforehand.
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

  // Has to run before Plot.Grow is timed: it sets the seed, the growing state and the water, and
  // initialises the growth event.
  void Sow() { Round(100, "Plot.Sow", 1); }

 private:
  static constexpr Uid kFarm = 1, kPlot = 2;

  static TarnwickManager& Logic() { return *TarnwickManager::Instance(); }

  double Round(int entities, const char* flow, int requests) {
    const Tid flowTid = Id(flow);
    // A creation has no subject yet, hence 0; the farm's uid goes in as the UPGRADE parameter
    // instead. The other flows act on the plot and are handed the same parameters.
    const Uid subject = flowTid == Id("Plot.Create") ? 0 : kPlot;
    RequestParams params;
    AddRequestParam(params, ComputeUnitCode::UPGRADE, Int64::New(kFarm));
    OnWorker([&] { Resize(entities); });
    // Work still pending from the resize would otherwise run into the timed requests.
    WaitUntil([] { return Waiting::List().empty(); });

    // The clock runs inside the worker's job, so handing the job over and waiting for it are not
    // counted.
    const double seconds = OnWorker([&] {
      return bench::RunningSeconds([&] {
        for (int i = 0; i < requests; ++i) {
          if (!Logic().DoNow(subject, flowTid, params, {})) throw Error("The flow failed: " + Join(log.Errors(), "; "));
        }
      });
    });
    // Done after the clock has stopped, so that the check adds nothing to the time. It also uses
    // up this round's syncs, one for each request, so that the next round finds only its own.
    for (int i = 0; i < requests; ++i) {
      if (TakeSync().update_entities().empty()) throw Error("The flow was not written back");
    }
    return seconds;
  }

  /// Uids run from 1 without a gap.
  void Resize(int entities) {
    const Ref<Entity> farm = Logic().GetEntity(kFarm);
    // Plots created by earlier requests go first, and the farm's list is emptied with them. Left
    // in place, they would lengthen the record that each later creation sends.
    for (const Ref<Int64>& created : farm->Children()) Logic().RemoveEntity(created->Value());
    farm->Children()->Clear();
    // Only the difference is removed or added: going from 100 to 5,000 adds uids 101 to 5,000, and
    // going back removes 5,000 down to 101. Working from the largest uid in both directions is
    // what keeps the sequence free of gaps.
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

FIGURE("planting.scale", 2) {
  ClientWithFarm game;
  game.Sow();
  return RatioOfTimes([&] { return game.Time(5'000, "Plot.Grow", 50); },
                      [&] { return game.Time(100, "Plot.Grow", 50); });
}

}  // namespace
}  // namespace project
