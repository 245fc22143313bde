#include "binding/base/data_provider_of.h"
#include "project/bound/red_dot/red_dot_control.h"
#include "project/bound/red_dot/red_dot_data_manager.h"
#include "project/bound/red_dot/tasks.h"
#include "project/common.h"
#include "support/binding/binding_test.h"
#include "support/project/singleton_fixture.h"

namespace project {

/// Provides the flag a test gives it; a new flag is a new value, as a rebuilt provider gives.
class GivenFlag : public binding::DataProviderOf<Boolean> {
  REFLECTED(GivenFlag);

 public:
  void Give(Ref<Boolean> flag) {
    m_Given = std::move(flag);
    ReDoInitialize();
  }
  int disposed = 0;

 private:
  Ref<Object> Initialize() override { return m_Given; }
  void Dispose() override { ++disposed; }

  Ref<Boolean> m_Given = Boolean::New(true);
};

DESCRIBE(GivenFlag, "Tests.RedDot");

namespace {

/// The guide's dots: a character's and a category's, Weak while the shown guide task, not yet complete, points at them.
TEST_F(SingletonTest, GuideDotsFollowTheShownGuideTaskAlsoAfterAReconnect) {
  StartSingletons(R"(
table TaskTable  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[9]
  70  next=[71]
  71  front=[70] next=[72]
  72  front=[71] next=[73]
  73  front=[72]
  79
table GuideTaskTypeTable
  1
  2
  3
table SpriteTable
  501
  502
table GuideTaskTable
  70  guide_task_type=1 reddot_sprite=501
  71  guide_task_type=2
  72  guide_task_type=3 display_task=79 reddot_sprite=502
  73  guide_task_type=2 reddot_sprite=404
)",
                  {&TypeOf<RedDotDataManager>()});
  Held(70, kStart), Held(71, kOver);
  LogIn();
  Step();
  EXPECT_FALSE(RedDotGuideTaskReddotSpriteMatched::Get(404)) << "no character, no node";
  EXPECT_FALSE(RedDotGuideTaskTypeActivated::Get(99)) << "no category, no node";
  const Ptr<RedDotBase> nodes[] = {RedDotGuideTaskReddotSpriteMatched::Get(501),
                                   RedDotGuideTaskReddotSpriteMatched::Get(502), RedDotGuideTaskTypeActivated::Get(1),
                                   RedDotGuideTaskTypeActivated::Get(2), RedDotGuideTaskTypeActivated::Get(3)};
  const auto states = [&] {
    std::string text;
    for (const Ptr<RedDotBase>& node : nodes) text += node->RedDotState() == IRedDot::State::Weak ? "W" : "-";
    return text;
  };
  EXPECT_EQ(states(), "W-W--");
  const struct {
    Tid task;
    TaskState state;
    std::string after;  // characters 501 and 502, categories 1 to 3
  } cases[] = {
      {70, kComplete, "-----"},                                                  // done: nothing to point at
      {70, kOver, "-----"},                                                      // 72 is hidden until 79 is over
      {79, kOver, "-W--W"},     {72, kComplete, "-----"}, {72, kOver, "---W-"},  // 73's character has no row
      {73, kOver, "-----"},
  };
  for (const auto& [task, state, after] : cases) {
    if (task == 79) {
      Reconnect();
      EXPECT_TRUE(Same(RedDotGuideTaskTypeActivated::Live(3), nodes[4]));
    }
    Push(task, state);
    EXPECT_EQ(states(), after) << task;
  }
}

/// A guide control shows its node's dot only while its enabling flag is true, and follows the flag that a rebuilt
/// provider brings in its place, without putting the dot out meanwhile: both kinds, the character's as much as the
/// category's.
TEST_F(SingletonTest, AGuideControlFollowsItsEnablingFlagAndTheOneThatReplacesIt) {
  StartSingletons(R"(
table TaskTable  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[9]
  70
table GuideTaskTypeTable
  1
table SpriteTable
  501
table GuideTaskTable
  70  guide_task_type=1 reddot_sprite=501
)",
                  {&TypeOf<RedDotDataManager>()});
  Held(70, kStart);
  LogIn();
  Step();
  for (const auto& [control, field, param] : {std::tuple{"RDCGuideTaskTypeActivated", "taskTypeTid", int64_t{1}},
                                              {"RDCGuideTaskReddotSpriteMatched", "spriteTid", int64_t{501}}}) {
    SCOPED_TRACE(control);
    const Ptr<GivenFlag> flag = binding::AddBound<GivenFlag>("GivenFlag");
    const auto shown = binding::AddBound<RedDotControlDataRenderingBase>(
        control, {{field, param}, {"dpEnable", Ptr<Component>(flag)}});
    Step(2);
    ASSERT_EQ(shown->state(), IRedDot::State::Weak);
    std::string heard;
    const Subscription hear = shown->OnRedDotStateChanged.Subscribe(
        [&heard](IRedDot::State state) { heard += std::to_string(static_cast<int>(state)); });
    flag->Give(Boolean::New(true));
    Step(2);
    EXPECT_EQ(heard, "") << "a rebuilt flag that still enables the dot leaves it as it was";
    ASSERT_EQ(shown->state(), IRedDot::State::Weak);
    const Ref<Boolean> first = Cast<Boolean>(flag->Value());
    OnWorker([&] { first->SetValue(false); });
    Step(2);
    EXPECT_EQ(shown->state(), IRedDot::State::None) << "not enabled";
    const Ref<Boolean> second = Boolean::New(true);
    flag->Give(second);
    Step(2);
    EXPECT_EQ(shown->state(), IRedDot::State::Weak) << "the new flag";
    OnWorker([&] { second->SetValue(false); });
    Step(2);
    EXPECT_EQ(shown->state(), IRedDot::State::None) << "the new flag is followed";
  }
}

/// A dot that goes out lets go of its enabling flag, which then goes as nothing else needs it; a dot that comes back
/// takes the flag up again.
TEST_F(SingletonTest, AGuideControlLetsGoOfItsFlagWhileItsDotIsOut) {
  StartSingletons(R"(
table TaskTable  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[9]
  70  next=[71]
  71  front=[70]
table GuideTaskTypeTable
  1
table GuideTaskTable
  70  guide_task_type=1
  71  guide_task_type=1
)",
                  {&TypeOf<RedDotDataManager>()});
  Held(70, kStart);
  LogIn();
  Step();
  const Ptr<GivenFlag> flag = binding::AddBound<GivenFlag>("GivenFlag");
  const auto shown = binding::AddBound<RedDotControlDataRenderingBase>(
      "RDCGuideTaskTypeActivated", {{"taskTypeTid", int64_t{1}}, {"dpEnable", Ptr<Component>(flag)}});
  Step(2);
  ASSERT_EQ(shown->state(), IRedDot::State::Weak);
  Push(70, kComplete);
  Step(2);
  EXPECT_EQ(shown->state(), IRedDot::State::None);
  EXPECT_EQ(flag->disposed, 1) << "no longer followed";
  Push(70, kOver);  // the next guide task of the category is shown
  Step(2);
  ASSERT_EQ(RedDotGuideTaskTypeActivated::Get(1)->RedDotState(), IRedDot::State::Weak);
  EXPECT_EQ(shown->state(), IRedDot::State::Weak);
  OnWorker([&] { Cast<Boolean>(flag->Value())->SetValue(false); });
  Step(2);
  EXPECT_EQ(shown->state(), IRedDot::State::None) << "followed again";
}

}  // namespace
}  // namespace project
