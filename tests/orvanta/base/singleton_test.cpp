/*
 * Runs the singleton manager through creation, start, ticks, shutdown and release, with small
 * singletons that note the calls they get. The notes go into one global list, and the call whose
 * text equals s_FailAt throws once it is noted, so a test sees how far a pass came before it broke
 * off. The fixture creates three singletons before each test and releases them after it, since the
 * manager's state outlives a test object.
 */
#include "orvanta/base/singleton_manager.h"
#include "support/base/clean_slate.h"
#include "support/common.h"

namespace orvanta {
namespace {

using testing::ElementsAre;

std::vector<std::string> s_Calls;
std::string s_FailAt;
ON_EACH_TEST(SingletonNotes) {
  s_Calls.clear();
  s_FailAt.clear();
}

void Note(std::string call) {
  s_Calls.push_back(call);
  if (call == s_FailAt) throw Error(call);
}

std::vector<std::string> TakeCalls() { return std::exchange(s_Calls, {}); }

template <class T>
class Noting : public SingletonOf<T>, public Singleton::IUpdate {
  void Initialize() override { Note("init " + Name()); }
  void Shutdown() override { Note("stop " + Name()); }
  void Update(float, float) override { Note("tick " + Name()); }
  static std::string Name() { return T::kName; }
};

struct Early : Noting<Early> {
  static constexpr char kName[] = "early";
  int32_t Priority() const override { return kFirstPriority; }
};

struct Follower : Noting<Follower>, Singleton::ILateUpdate {
  static constexpr char kName[] = "follower";
  // Reads another singleton's priority, which works only once Early's instance is set. The fixture
  // creates this class before Early, so priorities cannot be asked for at creation.
  int32_t Priority() const override { return Early::Instance()->Priority() + 100; }
  void LateUpdate(float scaled, float real) override { Note(Format("late {0} {1}", scaled, real)); }
};

struct Plain : Noting<Plain> {
  static constexpr char kName[] = "plain";
};

struct Latecomer : Noting<Latecomer> {
  static constexpr char kName[] = "latecomer";
};

class SingletonTest : public testing::Test {
 protected:
  // Created in the reverse of the expected order, so that the order of the calls must come from
  // the priorities.
  SingletonTest() {
    SingletonManager::CreateModule<Plain>();
    SingletonManager::CreateModule<Follower>();
    SingletonManager::CreateModule<Early>();
  }
  ~SingletonTest() override {
    SingletonManager::ReleaseAll();
    // ReleaseAll() notes its stops too, so the list is cleared after it.
    s_Calls.clear();
    s_FailAt.clear();
  }
};

TEST_F(SingletonTest, RunsByPriorityAndStopsInReverse) {
  // Before the start this ticks nothing: the notes taken below begin with "init early".
  SingletonManager::Update(1, 2);
  EXPECT_FALSE(Plain::Instance());
  SingletonManager::Initialize();
  SingletonManager::Initialize();
  EXPECT_TRUE(Same(SingletonManager::CreateModule<Plain>(), Plain::Instance()));
  EXPECT_THAT(TakeCalls(), ElementsAre("init early", "init follower", "init plain"));

  SingletonManager::Update(1, 2);
  SingletonManager::LateUpdate(1, 2);
  EXPECT_THAT(TakeCalls(), ElementsAre("tick early", "tick follower", "tick plain", "late 1 2"));

  SingletonManager::Shutdown();
  EXPECT_THAT(TakeCalls(), ElementsAre("stop plain", "stop follower", "stop early"));
  // With the instance withdrawn, going through it is an AbsentError and not a null access.
  EXPECT_THROW(Early::Instance()->Priority(), AbsentError);
}

TEST_F(SingletonTest, PartialShutdownWithdrawsOnlyThoseButStopsAllTicks) {
  SingletonManager::Initialize();
  TakeCalls();
  SingletonManager::Shutdown({Follower::Instance()});
  SingletonManager::Update(1, 1);
  EXPECT_THAT(TakeCalls(), ElementsAre("stop follower"));
  EXPECT_FALSE(Follower::Instance());
  EXPECT_TRUE(Plain::Instance());
}

TEST_F(SingletonTest, OneCreatedAfterTheStartIsTickedButNeverInitialised) {
  SingletonManager::Initialize();
  SingletonManager::CreateModule<Latecomer>();
  // The second start does nothing for the latecomer either; it gets ticks, but its instance stays
  // none.
  SingletonManager::Initialize();
  SingletonManager::Update(1, 1);
  EXPECT_THAT(TakeCalls(), ElementsAre("init early", "init follower", "init plain", "tick early", "tick follower",
                                       "tick plain", "tick latecomer"));
  EXPECT_FALSE(Latecomer::Instance());
}

TEST_F(SingletonTest, AFailedShutdownStopsTickingThoseAlreadyStopped) {
  SingletonManager::Initialize();
  TakeCalls();
  s_FailAt = "stop follower";
  EXPECT_THROW(SingletonManager::Shutdown(), Error);
  s_FailAt.clear();
  // Plain stopped, Follower threw and Early was not reached, so the manager still counts as
  // started.
  EXPECT_TRUE(SingletonManager::Initialized());
  SingletonManager::Update(1, 1);
  SingletonManager::LateUpdate(1, 1);
  // The one that failed has not stopped, and ticks on.
  EXPECT_THAT(TakeCalls(), ElementsAre("stop plain", "stop follower", "tick early", "tick follower", "late 1 1"));
  // The end of the process stops only what is still running: not one a second time, not even the one that failed.
  SingletonManager::ReleaseAll();
  EXPECT_THAT(TakeCalls(), ElementsAre("stop early"));
}

TEST_F(SingletonTest, AFailedStartTicksNothingAndCanStillBeReleased) {
  s_FailAt = "init follower";
  EXPECT_THROW(SingletonManager::Initialize(), Error);
  SingletonManager::Update(1, 1);
  // Stops Early, the one whose start succeeded; Follower's failed and Plain's was not reached.
  SingletonManager::ReleaseAll();
  EXPECT_THAT(TakeCalls(), ElementsAre("init early", "init follower", "stop early"));
}

TEST_F(SingletonTest, AnErrorEndsOnlyThatFramesPass) {
  SingletonManager::Initialize();
  TakeCalls();
  s_FailAt = "tick early";
  EXPECT_THROW(SingletonManager::Update(1, 1), Error);
  s_FailAt.clear();
  // The error cost Follower and Plain that one tick; the next pass is whole.
  SingletonManager::Update(1, 1);
  EXPECT_THAT(TakeCalls(), ElementsAre("tick early", "tick early", "tick follower", "tick plain"));
}

TEST_F(SingletonTest, RefusesAClassThatCannotBeConstructed) {
  EXPECT_THAT([] { SingletonManager::CreateModule(TypeOf<Singleton>()); },
              testing::ThrowsMessage<Error>("Can not create module 'Orvanta.Base.Singleton'."));
  EXPECT_EQ(SingletonManager::Singletons().size(), 3);
}

}  // namespace
}  // namespace orvanta
