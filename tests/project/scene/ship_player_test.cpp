#include "binding/provider/storage/storage.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_player.h"
#include "support/binding/binding_test.h"
#include "support/project/scene_world.h"

namespace project {
namespace {

/// Real player sprites, with the ship moved by the manager's offset.
class ShipPlayer : public SceneWorldTest {
 protected:
  void SetUp() override {
    SceneWorldTest::SetUp();
    for (const auto& [name, tid] :
         std::initializer_list<std::pair<const char*, int64_t>>{{"ship", SceneCode::SHIP}, {"shore", kShore}}) {
      WritePlayerScene(name, tid, "", {2, 3});
    }
  }
};

TEST_F(ShipPlayer, APlayerLeftAboardWaitsOnTheShipNotWhereTheShipWasAuthored) {
  Boot();
  Settle(SceneCode::SHIP);
  const Weak<SpritePlayer> aboard = As<SpritePlayer>(PlayerOf("ship.scene"));
  ASSERT_TRUE(aboard);
  EXPECT_EQ(aboard->Position(), (Vec3{102, 3, 0})) << "the ship is 100 to the right";
  EXPECT_EQ(aboard->BirthPosition(), (Vec3{102, 3, 0}));

  SceneManager::Exit(nullptr);
  Settle(kShore);
  EXPECT_EQ(aboard->Owner()->GetTransform()->Position(), (Vec3{102, 3, 0})) << "put back where it was born, aboard";
  SceneManager::Enter(nullptr);
  Settle(SceneCode::SHIP);
  EXPECT_TRUE(Shown("ship.scene"));
  EXPECT_EQ(aboard->Position(), (Vec3{102, 3, 0}));
  for (const std::string& error : TakeLog()) ADD_FAILURE() << error;
}

TEST_F(ShipPlayer, TheEncouragerFliesToThePlayerSpeaksAndFliesHomeOncePerRiseAlsoAfterBeingDisabled) {
  Boot();
  Settle(SceneCode::SHIP);
  const Ptr<SpritePlayer> player = As<SpritePlayer>(PlayerOf("ship.scene"));
  ASSERT_TRUE(player);
  const auto trigger = binding::AddBound<DPStorage>("DPStorageForBool", {}, SceneObject::Create("Trigger"));
  const auto talking = binding::AddBound<DPStorage>("DPStorageForBool", {}, SceneObject::Create("Talking"));
  const auto finished = binding::AddBound<DPStorage>("DPStorageForBool", {}, SceneObject::Create("Finished"));
  const Ptr<SceneObject> encourager = SceneObject::Create("Encourager");
  const Ptr<Component> mover = binding::AddBound<Component>("DREncouragerMove",
                                                            {{"triggerDataProvider", Ptr<Component>(trigger)},
                                                             {"talkStateStorage", Ptr<Component>(talking)},
                                                             {"finishStorage", Ptr<Component>(finished)}},
                                                            encourager);
  binding::AddBound<Component>("RTEventListener", {{"dataRenderer", mover}}, encourager);
  ASSERT_TRUE(StepUntil([&] { return Cast<binding::DataConsumer>(mover)->Initialized(); }));
  ASSERT_TRUE(StepUntil([&] { return talking->Value() && finished->Value(); }));
  // Each storage is written twice in a row; only the writes of true are counted.
  int talks = 0, visits = 0;
  const auto counter = [](int& count) {
    return [&count](Ptr<Object>, const bool&, const bool& now) { count += now ? 1 : 0; };
  };
  const Subscription talked = Cast<Boolean>(talking->Value())->OnValueChanged.Subscribe(counter(talks));
  const Subscription came = Cast<Boolean>(finished->Value())->OnValueChanged.Subscribe(counter(visits));
  const auto at = [&] { return encourager->GetTransform()->Position(); };

  const auto visit = [&] {
    const int before = talks;
    trigger->SetValue(true);
    ASSERT_TRUE(StepUntil([&] { return talks > before; }));
    const Vec3 beside = at() - player->Position();
    EXPECT_NEAR(beside.x, 1, 0.2) << "beside the player while it speaks";
    EXPECT_NEAR(beside.y, 1.5, 0.2);
    trigger->SetValue(false);
    trigger->SetValue(true);  // a rise during the visit
    ASSERT_TRUE(StepUntil([&] { return visits > 0; }));
    EXPECT_NEAR(at().x, 0, 0.5) << "home again";
    EXPECT_NEAR(at().y, 0, 0.5);
    trigger->SetValue(false);
    Step(2);
  };
  visit();
  EXPECT_EQ(talks, 1) << "the rise during the visit is not another visit";
  EXPECT_EQ(visits, 1);

  // Taken away in the middle of a visit and brought back, it is home at once and still answers the next rise.
  trigger->SetValue(true);
  ASSERT_TRUE(StepUntil([&] { return talks == 2; }));
  encourager->SetActive(false);
  EXPECT_EQ(at(), Vec3{});
  encourager->SetActive(true);
  trigger->SetValue(false);
  Step(2);
  EXPECT_EQ(visits, 1) << "no end of a visit that was cut short";
  visits = 0;
  visit();
  EXPECT_EQ(talks, 3);

  // Its own switch turned off and on, while its listener stays as it is: it keeps hearing the trigger.
  mover->SetEnabled(false);
  mover->SetEnabled(true);
  Step(2);
  visits = 0;
  visit();
  EXPECT_EQ(talks, 4);

  // A rise that falls again within the frame, as a pulse does, is a rise all the same.
  trigger->SetValue(true);
  trigger->SetValue(false);
  EXPECT_TRUE(StepUntil([&] { return talks == 5; }));
}

}  // namespace
}  // namespace project
