/*
 * Boots the game from content written by the fixture and checks what the entry component sets up:
 * engine settings, the root object, the managers and their calls within a frame. The start is
 * asynchronous, so tests step frames until it has finished or the application is quitting. A
 * manager defined here records its own calls, and can be told to throw while it is built. The last
 * tests start from a scene with the trial entry instead, without the normal boot.
 */
#include "toolkit/main/main.h"

#include "display/render/screen.h"
#include "engine/assets/load_queue.h"
#include "engine/assets/scenes.h"
#include "engine/frame/application.h"
#include "engine/sdk/platform.h"
#include "orvanta/base/singleton_manager.h"
#include "orvanta/network/network_manager.h"
#include "orvanta/thread/thread_manager.h"
#include "orvanta/time/time.h"
#include "orvanta/utility/routine_utility.h"
#include "support/base/clean_slate.h"
#include "support/startup/startup_fixture.h"

namespace toolkit {
namespace {

using testing::ElementsAre;

/// Stands for a game's manager: nothing lists it.
class Lighthouse : public SingletonOf<Lighthouse>, public Singleton::IUpdate, public Singleton::ILateUpdate {
  REFLECTED(Lighthouse);

 public:
  Lighthouse() : builtOnMainThread(Application::IsMainThread()) {
    if (s_Collapses) throw Error("the lighthouse collapsed");
  }

  static inline bool s_Collapses = false;
  const bool builtOnMainThread;
  std::vector<std::string> calls;

 private:
  // Records whether the root object was already there, since managers may look for it when they
  // are initialised.
  void Initialize() override { calls.push_back(Scene::FindWithTag("root") ? "initialize" : "too early"); }
  void Update(float, float) override { calls.push_back("update"); }
  void LateUpdate(float, float) override { calls.push_back("late"); }
};
DESCRIBE(Lighthouse, "Test");
// The flag is static and outlives a test, so without this reset one failing start would make later
// ones fail.
ON_EACH_TEST(LighthouseStands) { Lighthouse::s_Collapses = false; }

class MainTest : public startup::StartupTest {
 protected:
  // Written before any boot. The settings in Start are the values that the boot test expects
  // later, and the "root" tag is how the tests find the object made from Game.
  MainTest() {
    content.Write("Start.template", R"({"components": {"Core.Main": {
      "m_Template": "Game", "m_TargetFrameRate": "FPS30", "m_SleepTimeout": 5, "m_BackgroundLoadingPriority": "High",
      "atlasPath": "atlases"}}})");
    content.Write("Game.template", R"({"tag": "root"})");
  }

  void BootAndWait() {
    Boot();
    // A start that fails never counts as started, so quitting has to end the wait as well.
    ASSERT_TRUE(StepUntil([&] { return Started() || Application::IsQuitting(); }));
  }
};

TEST_F(MainTest, BootsIntoTheFrameLoopAndShutsDown) {
  // Both values differ from those the boot should leave, so the checks below can't pass on what
  // was there before.
  Screen::SetVerticalSync(true);
  LoadQueue::SetBudget(1);
  BootAndWait();
  EXPECT_FALSE(startup::Startup::SupperHotUpdate());
  EXPECT_EQ(Application::TargetFrameRate(), 30);
  EXPECT_FALSE(Screen::VerticalSync()) << "the game keeps its own frame rate";
  EXPECT_EQ(Screen::SleepTimeout(), 5);
  EXPECT_EQ(LoadQueue::Budget(), 0.032) << "a high priority gives the background loads the most of a frame";
  EXPECT_EQ(Scene::FindWithTag("root")->Path(), "Game");
  // The constructor runs off the main thread, so it must not touch anything bound to that thread;
  // work that needs the root object belongs in Initialize.
  EXPECT_FALSE(Lighthouse::Instance()->builtOnMainThread);
  EXPECT_EQ(Lighthouse::Instance()->calls.front(), "initialize");
  for (const Ref<Singleton>& singleton : SingletonManager::Singletons()) {
    EXPECT_NE(singleton->GetTypeInfo().Name(), "SqLiteManager");
  }

  // This refers to a list inside the manager, so it is used only before the shutdown below.
  std::vector<std::string>& calls = Lighthouse::Instance()->calls;
  calls.clear();
  const int32_t ownScene = Scene::Find<Main>()->GetScene()->Handle();
  // Queued first but run second: work for the scene of the entry component goes ahead of work for
  // another scene.
  ThreadManager::Instance()->Do(nullptr, nullptr, ownScene + 1, [&] { calls.push_back("other scene"); }, "");
  ThreadManager::Instance()->Do(nullptr, nullptr, ownScene, [&] { calls.push_back("own scene"); }, "");
  RoutineUtility::EndOfFrameRun(nullptr, [&] { calls.push_back("end"); }, "");
  StepFrames();
  EXPECT_THAT(calls, ElementsAre("update", "own scene", "other scene", "late", "end"));

  Application::Shutdown();
  EXPECT_FALSE(ThreadManager::Instance());
  EXPECT_EQ(Application::ExitCode(), 0);
}

TEST_F(MainTest, LosingTheFocusGivesTheNetworkATurn) {
  BootAndWait();
  // Sets the frame length to 0.3 s, which is what each later loss of focus adds; two losses add
  // 0.6 s.
  StepFrames(1, 0.3);
  bool sampled = false;
  NetworkManager::Instance()->NetWorkReachAbilityChanged.Add([&] { sampled = true; });
  // No frame is stepped after this, so a sample that notices the lost network can come only from a
  // change of focus.
  Platform::Install<LocalPlatform>()->reachability = Reachability::None;

  // Turns of that frame's length add up to the second between two samples; regaining the focus gives none.
  for (int i = 0; i < 3; ++i) Application::SetFocus(i % 2 == 1);  // two losses
  EXPECT_FALSE(sampled);
  Application::SetFocus(true);
  EXPECT_FALSE(sampled);
  Application::SetFocus(false);
  EXPECT_TRUE(sampled) << "the third loss";
  EXPECT_EQ(Main::FocusTime(), Time::NowMillisecond());
}

TEST_F(MainTest, ServesAtlasRequests) {
  // The file lies in the folder that atlasPath names, while the request below gives the bare name
  // "Icons".
  content.Write("atlases/Icons.spriteatlasv2", "{}");
  BootAndWait();
  Ref<SpriteAtlas> delivered;
  SpriteAtlas::OnRequested("Icons", [&](Ref<SpriteAtlas> atlas) { delivered = atlas; });
  ASSERT_TRUE(StepUntil([&] { return static_cast<bool>(delivered); }));
}

TEST_F(MainTest, AConstructorThatFailsEndsTheStart) {
  Lighthouse::s_Collapses = true;
  BootAndWait();
  EXPECT_EQ(Application::ExitCode(), 1);
  EXPECT_TRUE(log.Contains("the lighthouse collapsed"));
  EXPECT_FALSE(SingletonManager::Initialized());
}

TEST_F(MainTest, WithoutARootTemplateNothingIsInitialised) {
  // Removed before the boot, so the entry component is there but the root it should create can't
  // be loaded.
  std::filesystem::remove(content.Root() / "Game.template");
  BootAndWait();
  StepFrames();
  EXPECT_FALSE(Lighthouse::Instance());
  EXPECT_TRUE(log.Contains("[Game]"));
}

TEST_F(MainTest, ATrialSceneGetsOnlyTheBasicManagers) {
  content.Write("Trial.scene", R"({"objects": {"Main": {"components": {"MainForTest": {"m_Template": "Game"}}}}})");
  Scenes::Load("Trial");
  // The trial scene doesn't go through the startup, so the wait is on the managers themselves.
  ASSERT_TRUE(StepUntil(&SingletonManager::Initialized));
  EXPECT_TRUE(Scene::FindWithTag("root") && ThreadManager::Instance());
  EXPECT_FALSE(Lighthouse::Instance() || TimeManager::Instance());
}

TEST_F(MainTest, ATrialSceneStartsEvenIfItsEntryGoesWhileTheRootLoads) {
  content.Write("Trial.scene",
                R"({"objects": {"Main": {"tag": "entry", "components": {"MainForTest": {"m_Template": "Game"}}}}})");
  Scenes::Load("Trial");
  ASSERT_TRUE(StepUntil([] { return static_cast<bool>(Scene::FindWithTag("entry")); }));
  StepFrames();
  // Guards the test: had the managers been initialised already, destroying the entry would prove
  // nothing.
  ASSERT_FALSE(SingletonManager::Initialized());
  Destroy(Scene::FindWithTag("entry"));
  ASSERT_TRUE(StepUntil(&SingletonManager::Initialized));
  EXPECT_TRUE(Scene::FindWithTag("root"));
}

}  // namespace
}  // namespace toolkit
