/*
 * Tests providers that mirror the state of running services: the batch of flows, the hot update, a
 * scene change, a mini game, red dots and web links. Most tests bind the provider first, then
 * drive the service through its own calls or static events, step a frame and read what the
 * provider shows. Several also pin down what is shown before the service exists or when it changes
 * without raising an event.
 */
#include "project/bound/red_dot/red_dot_control.h"
#include "project/common.h"
#include "project/mini_game/mini_game_for_extraction_work_table.h"
#include "rules/logic/batch_execute_manager.h"
#include "shell_fixture.h"
#include "startup/hot_update.h"
#include "toolkit/form/scene_loading_for_circular_form.h"

namespace project {
namespace {

/// A control whose shown state the test sets.
class SteeredRedDotControl : public Component, public IRedDotControl {
  REFLECTED(SteeredRedDotControl);

 public:
  State state() const override { return m_State; }
  // The state is stored before the event is raised, so a listener that reads state() from its
  // handler already sees the new one.
  void Show(State state) {
    m_State = state;
    OnRedDotStateChanged(state);
  }

 private:
  State m_State = State::None;
};
DESCRIBE(SteeredRedDotControl, "Test.Shell");

class ServiceStates : public ShellTest {
 protected:
  // Takes the place of ShellTest's start and names its three singletons again, with the batch
  // manager added.
  void SetUp() override {
    Start<TransactionManager, BindingDriver, LocalizationManager, TarnwickBatchExecuteManager>();
  }
};

TEST_F(ServiceStates, TheBatchIsMirroredByItsEvents) {
  const Ptr<DataProvider> canSubmit = Bound("DPBatchExecuteCanSubmit");
  const Ptr<DataProvider> count = Bound("DPBatchExecuteCount");
  EXPECT_FALSE(Shown<Boolean>(canSubmit));
  auto& batch = *TarnwickBatchExecuteManager::Instance();
  // The returned id is kept because DelFlow removes a flow by it; the count then goes from 2 to 1.
  const int64_t first = batch.AddFlow(1, 2, 0, {});
  batch.AddFlow(1, 3, 0, {});
  Step();
  EXPECT_TRUE(Shown<Boolean>(canSubmit));
  EXPECT_EQ(Shown<Int64>(count), 2);
  batch.DelFlow(first);
  Step();
  EXPECT_EQ(Shown<Int64>(count), 1);
  // Cleared without an event: the mirror keeps what it heard last.
  batch.Clear();
  Step();
  EXPECT_EQ(Shown<Int64>(count), 1);
}

// With no HotUpdate component both failure flags read true. Even the end of the check, announced
// by hand, gives the size no value.
TEST_F(ServiceStates, WithoutAnUpdateTheCheckNeverEnds) {
  const Ptr<DataProvider> size = Bound("DPHotUpdateDownloadSize");
  EXPECT_FALSE(size->Value());
  EXPECT_TRUE(Shown<Boolean>(Bound("DPHotUpdateDownloadVersionsFailure")));
  EXPECT_TRUE(Shown<Boolean>(Bound("DPHotUpdateDownloadFilesFailure")));
  startup::HotUpdate::CheckingUpdateOver();
  Step();
  EXPECT_FALSE(size->Value());
}

TEST_F(ServiceStates, TheSizeWaitsForTheCheckToEnd) {
  const Ptr<DataProvider> size = Bound("DPHotUpdateDownloadSize");
  // Without an address the check ends in the component's first frame, with nothing to download.
  SceneObject::Create("Update")->AddComponent<startup::HotUpdate>();
  // The component has not had its first frame yet, so the size is still unknown. After the step it
  // is 0, which is a value and means nothing to download.
  EXPECT_FALSE(size->Value());
  Step();
  EXPECT_EQ(Shown<Int64>(size), 0);
}

TEST_F(ServiceStates, ASceneChangeIsFollowedFromItsStartToItsAssets) {
  const Ptr<DataProvider> loaded = Bound("DPSceneSwitchEffectAssetLoadCompleted");
  const Ptr<DataProvider> fast = Bound("DPSceneSwitchEffectFastSwitch");
  // Before any scene change the assets count as loaded, so a screen that waits for them is not
  // held up.
  EXPECT_TRUE(Shown<Boolean>(loaded));
  // Set before the start is raised, so that the flag is already in place when the providers take
  // up the change.
  SceneLoadingForCircularForm::IsFastSwitch = true;
  SceneLoadingForCircularForm::LoadSceneStart();
  Step();
  EXPECT_FALSE(Shown<Boolean>(loaded));
  EXPECT_TRUE(Shown<Boolean>(fast));
  SceneLoadingForCircularForm::LoadSceneAssetLoadCompleted();
  Step();
  EXPECT_TRUE(Shown<Boolean>(loaded));
  // The flag is static and would otherwise stay set for later tests.
  SceneLoadingForCircularForm::IsFastSwitch = false;
}

TEST_F(ServiceStates, TheMiniGameFiguresChangeWithAConfigurationThatHasBeatMaps) {
  const Ptr<MiniGameForExtractionWorkTable> game =
      SceneObject::Create("Game")->AddComponent<MiniGameForExtractionWorkTable>();
  // The three providers share one game, so a single LoadJson has to reach each of them.
  const FieldValues ofGame = {{"miniGame", Ptr<Component>(game)}};
  const Ptr<DataProvider> speed = Bound("DPMiniGameBeatMapSpeed", ofGame);
  const Ptr<DataProvider> maxPoint = Bound("DPMiniGameMaxPoint", ofGame);
  const Ptr<DataProvider> point = Bound("DPMiniGameCurrentPoint", ofGame);
  EXPECT_FALSE(Bound("DPMiniGameCurrentPoint")->Value()) << "none without a game";
  EXPECT_EQ(Shown<Int64>(maxPoint), 0);

  // One beat map is enough for the game to announce the configuration: the speed becomes 2.5 and
  // the maximum goes from 0 to productPoint, 5, while the current point stays 0.
  game->LoadJson(R"({"speed": 2.5, "productPoint": 5, "beatMapPool": [{"endLength": 100, "noteList": []}]})");
  Step();
  EXPECT_EQ(Shown<Double>(speed), 2.5);
  EXPECT_EQ(Shown<Int64>(maxPoint), 5);
  EXPECT_EQ(Shown<Int64>(point), 0);
  // Without beat maps the game raises nothing, so the figures stay.
  game->LoadJson(R"({"speed": 9, "productPoint": 7})");
  Step();
  EXPECT_EQ(Shown<Double>(speed), 2.5);
  EXPECT_EQ(Shown<Int64>(maxPoint), 5);
}

TEST_F(ServiceStates, ARedDotControlsStateIsCompared) {
  const Ptr<SceneObject> entry = SceneObject::Create("Entry");
  const Ptr<SteeredRedDotControl> control = entry->AddComponent<SteeredRedDotControl>();
  // Two providers watch the same control with different targets, so one change of state has to
  // turn one off and the other on.
  const Ptr<DataProvider> none =
      Bound("DPAssertRedDotState", {{"component", Ptr<Component>(control)}, {"targetState", IRedDot::State::None}});
  const Ptr<DataProvider> strong =
      Bound("DPAssertRedDotState", {{"component", Ptr<Component>(control)}, {"targetState", IRedDot::State::Strong}});
  EXPECT_TRUE(Shown<Boolean>(none));
  control->Show(IRedDot::State::Strong);
  Step();
  EXPECT_FALSE(Shown<Boolean>(none));
  EXPECT_TRUE(Shown<Boolean>(strong));

  // Another component is a configuration error.
  EXPECT_THROW(Bound("DPAssertRedDotState", {{"component", Ptr<Component>(entry->GetTransform())}})->Value(),
               CastError);
}

TEST_F(ServiceStates, ARedDotsStateIsFollowedAsANumber) {
  const Ptr<SceneObject> entry = SceneObject::Create("Entry");
  const Ptr<SteeredRedDotControl> control = entry->AddComponent<SteeredRedDotControl>();
  // Shown before the provider is bound, so the first read has to ask the control for its state and
  // cannot rely on an event.
  control->Show(IRedDot::State::Weak);
  const Ptr<DataProvider> state = Bound("DPRedDotState", {{"component", Ptr<Component>(control)}});
  EXPECT_EQ(Shown<Int64>(state), 1) << "the state the control shows when it is read";
  // None, Weak and Strong read as 0, 1 and 2. Going to Strong and then back to None checks that
  // the number falls as well as rises.
  for (const auto [shown, number] : {std::pair{IRedDot::State::Strong, 2}, std::pair{IRedDot::State::None, 0}}) {
    control->Show(shown);
    Step();
    EXPECT_EQ(Shown<Int64>(state), number);
  }
}

TEST_F(ServiceStates, ALinkWithoutATidIsEmpty) {
  EXPECT_EQ(Shown<String>(Bound("DPCommunityURL")), "");
  EXPECT_EQ(Shown<String>(Bound("DPQuestionnaireURL")), "");
}

TEST_F(ServiceStates, ALinkIsWrittenIntoItsOwnTextWhenItsTidsProviderStartsAfresh) {
  for (const auto& [type, field] :
       {std::pair{"DPCommunityURL", "dpCommunityTableTid"}, std::pair{"DPQuestionnaireURL", "dpQuestionnaireTid"}}) {
    const auto tid = Given(Int64::New(5));
    const Ptr<DataProvider> link = Bound(type, {{field, Ptr<DataProvider>(tid)}});
    const Ptr<Object> shown = link->Value();
    // Give puts a new object in the provider's place, where SetValue would change the number
    // inside the old one. The link has to cope with its source being replaced.
    tid->Give(Int64::New(6));
    Step();
    // Compares identity, not content: the link keeps the same text object, so whoever holds it
    // sees a new address without fetching the object again.
    EXPECT_EQ(link->Value().Get(), shown.Get()) << type;
  }
}

}  // namespace
}  // namespace project
