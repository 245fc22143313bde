/*
 * Checks when the analytics reports of a flow's steps go out. A report is held until its run is
 * committed, and with a server registered until that request is answered; a run that fails or is
 * refused loses its reports. Reported settles the game and takes what the recorder has collected,
 * so a call sees what came since the one before it.
 */
#include "rules/common.h"
#include "rules/logic/base/game_unit.h"
#include "support/rules/game_logic_test.h"
#include "support/rules/recorded_analytics.h"

namespace rules::logic {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Keeps the callback of a request instead of answering it, so that a test decides when and in
// which order the replies come.
struct SlowServer : IRequester {
  void Request(std::span<const FlowRequest>, ReplyCallback callback, bool, DynamicChangedCallback, bool) override {
    replies.push_back(callback);
  }
  void Register(PushCallback, DynamicChangedCallback) override {}

  std::vector<ReplyCallback> replies;
};

class FlowReportTest : public GameLogicTest {
 protected:
  void SetUp() override {
    StartGame();
    // Upgrade reports the level that the client sends; Refused ends in SHOW_ERROR, which fails the
    // run.
    Install(R"(
      extend Subject
        flow Upgrade = 501
          level = CLIENT_PARAM_INT64
          F_COUNTER_FOR_SEED_PACKET_UPGRADE  LEVEL=level
        flow Refused = 502
          F_COUNTER_FOR_SEED_PACKET_UPGRADE
          SHOW_ERROR
    )");
  }

  static Values Level(int64_t level) { return {{tarnwick::ComputeUnitCode::CLIENT_PARAM_INT64, level}}; }
  FlowRequest Upgrade(int64_t level) { return {Subject()->Uid(), 501, Encode(Level(level))}; }
  std::vector<std::string> Reported() {
    Settle();
    return analytics->Take();
  }

  // Initialised with the fixture's members, and therefore listening before SetUp starts the game.
  const std::shared_ptr<RecordedAnalytics> analytics = RecordedAnalytics::Start();
};

TEST_F(FlowReportTest, OnlyACommittedRunIsReportedAndOnlyOnce) {
  // Three runs that must stay silent: one that fails, one that passes but is a mere check, and a
  // batch in which the failure of Refused also undoes Upgrade(3).
  EXPECT_FALSE(Run(Subject(), "Subject.Refused"));
  const FlowRequest checked = Upgrade(2);
  EXPECT_TRUE(OnWorker([&] { return Manager().DoNow(checked.entityUid, 501, checked.param, {.check = true}); }));
  Manager().DoBatch({Upgrade(3), {Subject()->Uid(), 502}});
  EXPECT_THAT(Reported(), IsEmpty());

  EXPECT_TRUE(Run(Subject(), "Subject.Upgrade", Level(4)));
  Manager().DoBatch({Upgrade(5), Upgrade(6)});  // one request: its reports of the step go out newest first
  EXPECT_THAT(Reported(),
              ElementsAre(R"(seed_up {"seed_lv":4})", R"(seed_up {"seed_lv":6})", R"(seed_up {"seed_lv":5})"));
}

// Each unit's reports of one request go out newest first, in the places of its own; another unit's keep theirs.
TEST_F(FlowReportTest, AUnitsReportsOfOneRequestGoOutNewestFirst) {
  Give({int64_t{1}, int64_t{2}, Resource::New(1, 9, 1)});
  EXPECT_TRUE(RunSteps(R"(
    F_COUNTER_FOR_SEED_PACKET_UPGRADE  LEVEL=given.1
    F_CAPSULE_PRODUCE_FOR_SDK  RESOURCE=given.3
    F_COUNTER_FOR_SEED_PACKET_UPGRADE  LEVEL=given.2)"));
  // The steps fill places 1 to 3. The two seed reports swap places 1 and 3 between them, and the
  // capsule's report stays in place 2.
  EXPECT_THAT(Reported(), ElementsAre(R"(seed_up {"seed_lv":2})", R"(machine_make {"machine_type":1,"machine_id":9})",
                                      R"(seed_up {"seed_lv":1})"));
}

TEST_F(FlowReportTest, ANestedRunThatFailsTakesOnlyItsOwnReportAway) {
  Give({int64_t{7}});
  // SHOW_ERROR under the if would fail the outer run if Refused passed, so the pass also shows
  // that the nested run failed.
  EXPECT_TRUE(RunSteps(R"(
    F_COUNTER_FOR_SEED_PACKET_UPGRADE  LEVEL=given.1
    self = ENTITY_UID_LIST_FOR_SELF
    if EXECUTE_FLOW  ID=Refused UID_LIST=self
      SHOW_ERROR)"));
  EXPECT_THAT(Reported(), ElementsAre(R"(seed_up {"seed_lv":7})"));
}

TEST_F(FlowReportTest, EachRequestToTheServerWaitsForItsOwnReply) {
  const auto server = std::make_shared<SlowServer>();
  RegisterExternalAction(server);
  EXPECT_TRUE(Run(Subject(), "Subject.Upgrade", Level(1)));
  EXPECT_TRUE(Run(Subject(), "Subject.Upgrade", Level(2)));
  Manager().DoBatch({Upgrade(3), Upgrade(4)});
  // The runs have passed, but three requests are open: 0 and 1 for the single runs, and 2 for the
  // whole batch.
  EXPECT_THAT(Reported(), IsEmpty());

  const auto answer = [&](int request, bool state) {
    TarnwickRequestBackMessage reply;
    reply.state = state;
    reply.entityUid = {Subject()->Uid()};
    server->replies.at(request)(reply);
    return Reported();
  };
  // The replies come out of order, and each frees the reports of its own request. The refusal of
  // request 0 discards the report of level 1.
  EXPECT_THAT(answer(1, true), ElementsAre(R"(seed_up {"seed_lv":2})"));
  EXPECT_THAT(answer(0, false), IsEmpty());
  EXPECT_THAT(answer(2, true), ElementsAre(R"(seed_up {"seed_lv":4})", R"(seed_up {"seed_lv":3})"));
}

TEST_F(FlowReportTest, EachReportingStepSendsWhatItWasGivenOrNothingWhenItFails) {
  Install("properties Heap = 1\n  COMPOST_POWER");
  Set(tarnwick::DynamicPropertyCode::LEVEL, int64_t{3});
  Give({Resource::New(1, 9, 1), int64_t{8}, int64_t{40}, int64_t{0}});
  const std::pair<const char*, const char*> steps[] = {
      {"F_CAPSULE_PRODUCE_FOR_SDK RESOURCE=given.1", R"(machine_make {"machine_type":1,"machine_id":9})"},
      {"F_GLOBAL_DECORATE_PLACE_FOR_SDK RESOURCE=given.1", R"(furnish {"item_type":2,"furnish_action":1,"item_id":9})"},
      {"F_GLOBAL_DECORATE_PUT_AWAY_FOR_SDK RESOURCE=given.1",
       R"(furnish {"item_type":2,"furnish_action":2,"item_id":9})"},
      {"F_COUNTER_FOR_USE_SODA_ON_BAG SODA_TID=given.2 VALUE=given.3", R"(soda_use {"bubble_left":40,"soda_id":8})"},
      {"F_MANURE_REMOVE_REMAIN_FERTILITY FLOW=99 TIME=1 FERTILITY=1", R"(fertilizer_up {"lv_up":3})"},
  };
  for (const auto& [step, report] : steps) {
    EXPECT_TRUE(RunSteps(step)) << step;
    EXPECT_THAT(Reported(), ElementsAre(report)) << step;
  }

  // A soda tid of 0, a missing resource, and a step whose run fails only after it.
  for (const char* refused : {"F_COUNTER_FOR_USE_SODA_ON_BAG SODA_TID=given.4 VALUE=given.3",
                              "F_CAPSULE_PRODUCE_FOR_SDK", "F_CAPSULE_PRODUCE_FOR_SDK RESOURCE=given.1\nSHOW_ERROR"}) {
    EXPECT_FALSE(RunSteps(refused)) << refused;
  }
  EXPECT_THAT(Reported(), IsEmpty());
}

TEST_F(FlowReportTest, PlacingStoresTheClientsValuesAndNamesTheCapsule) {
  Install(R"(
    properties Placed = 1
      SCENE_TID
      POSITION_IN_SCENE
      SHOW_IN_SCENE
      CAPSULE_RESOURCE_UID
    table SceneTable
      40
    table ResourceTable
      Mill = 9  db_type=3
  )");
  LogIn({{"Mill", 1}});
  Set(DynamicPropertyCode::CAPSULE_RESOURCE_UID, int64_t{1});
  Set(DynamicPropertyCode::SHOW_IN_SCENE, true);
  // Takes any value for the scene, so that a double can be sent where an integer is due.
  const auto placing = [](Any scene) -> Values {
    return {{ComputeUnitCode::SCENE_STORE_TID, scene},
            {ComputeUnitCode::SCENE_STORE_POSITION, Vec3{1, 2, 3}},
            {ComputeUnitCode::SCENE_SET_VISIABLE, false}};
  };
  // The scene is checked last, after the steps for visibility and position. The single report at
  // the end shows that the two refused runs left none.
  EXPECT_FALSE(RunSteps("SCENE_SET_VISIABLE\nSCENE_STORE_POSITION\nSCENE_STORE_TID", placing(40.0)));
  EXPECT_EQ(ErrorId(), ErrorCode::SCENE_STORE_TID_CLIENT_PARAM_NOT_INT64);
  EXPECT_FALSE(RunAgain(placing(int64_t{41})));
  EXPECT_EQ(ErrorId(), ErrorCode::SCENE_STORE_TID_SCENE_NOT_EXIST);

  EXPECT_TRUE(RunAgain(placing(int64_t{40})));
  EXPECT_EQ(Get<Int64>(DynamicPropertyCode::SCENE_TID), 40);
  EXPECT_EQ(Get<Vector3>(DynamicPropertyCode::POSITION_IN_SCENE), (Vec3{1, 2, 3}));
  EXPECT_FALSE(Get<Boolean>(DynamicPropertyCode::SHOW_IN_SCENE)) << "put away";
  EXPECT_THAT(Reported(), ElementsAre(R"(furnish {"item_type":1,"furnish_action":2,"item_id":9})"));
}

}  // namespace
}  // namespace rules::logic
