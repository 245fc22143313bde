#include "binding/provider/storage/storage.h"
#include "project/common.h"
#include "support/binding/binding_test.h"
#include "support/project/scene_world.h"

namespace project {
namespace {

using binding::AddBound;
using binding::Given;

class EncouragerMove : public SceneWorldTest {
 protected:
  void SetUp() override {
    SceneWorldTest::SetUp();
    WritePlayerScene("ship", SceneCode::SHIP);
  }
  /// Every value that the storage is given, as 0 and 1.
  static Subscription Heard(Ptr<binding::DPStorageForBool> storage, std::string& heard) {
    return Cast<Boolean>(storage->Value())
        ->OnValueChanged.Subscribe([&heard](Ptr<Object>, const bool&, const bool& now) { heard += now ? "1" : "0"; });
  }
};

// A rise of the trigger sends it up to the player to speak, and home again; a rise while it is away starts nothing,
// and switching it off sends it home.
TEST_F(EncouragerMove, ARiseSendsItToThePlayerAndHomeAndItSaysWhenItIsBack) {
  Boot();
  Settle(SceneCode::SHIP);
  const Ref<Boolean> trigger = Boolean::New(false);
  const auto talking = AddBound<binding::DPStorageForBool>("DPStorageForBool");
  const auto finished = AddBound<binding::DPStorageForBool>("DPStorageForBool");
  std::string talk, finish;
  const Subscription hearTalk = Heard(talking, talk), hearFinish = Heard(finished, finish);
  const Ptr<SceneObject> bird = SceneObject::Create("Encourager");
  bird->GetTransform()->SetPosition({30, 0, 0});
  const Ptr<DataRenderer> encourager = AddListening("DREncouragerMove",
                                                    {{"triggerDataProvider", Given(trigger)},
                                                     {"talkStateStorage", Ptr<Component>(talking)},
                                                     {"finishStorage", Ptr<Component>(finished)},
                                                     {"talkStateDuration", 0.5f}},
                                                    bird);
  WholeClientTest::Settle();
  const auto rise = [&] {
    OnWorker([&] { trigger->SetValue(false); });
    WholeClientTest::Settle();
    OnWorker([&] { trigger->SetValue(true); });
    WholeClientTest::Settle();
  };
  rise();
  StepSeconds(0.3);
  EXPECT_NE(bird->GetTransform()->Position().x, 30) << "on its way";
  rise();  // heard while away
  StepSeconds(10);
  EXPECT_EQ(talk, "10") << "it spoke once";
  EXPECT_EQ(finish, "10") << "and said once that it was back";
  EXPECT_NEAR(bird->GetTransform()->Position().x, 30, 0.5);

  // The next rise sends it off again; switched off on the way, it is home at once and says nothing.
  rise();
  StepSeconds(0.3);
  EXPECT_GT(std::abs(bird->GetTransform()->Position().x - 30), 0.5) << "off again";
  encourager->SetEnabled(false);
  EXPECT_EQ(bird->GetTransform()->Position().x, 30);
  StepSeconds(10);
  EXPECT_EQ(finish, "10") << "no report of a visit cut short";
}

}  // namespace
}  // namespace project
