#include <set>

#include "base/system/clock.h"
#include "base/system/random.h"
#include "display/animation/animator.h"
#include "display/animation/animator_controller.h"
#include "display/render/components/camera.h"
#include "display/render/components/sprite_renderer.h"
#include "display/render/sorting_layer.h"
#include "engine/assets/assets.h"
#include "orvanta/time/time.h"
#include "project/bound/orders/pelican_index.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_alive.h"
#include "project/ui/holders/scene_holders.h"
#include "rules/logic/properties.schema.h"
#include "rules/structure/records/orders.h"
#include "support/binding/binding_test.h"
#include "support/engine/temp_content.h"
#include "support/project/fight_stage.h"
#include "support/rules/feature_test.h"
#include "support/rules/fight_attribute_types.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {
namespace {

using binding::AddBound;
using binding::Given;

class PelicanFlight : public logic::FeatureTest {
 protected:
  void SetUp() override {
    content.Write("pelican.controller", R"({"parameters": {"deliver": "Bool", "fly": "Bool"},
      "layers": {"Base": {"states": {"Idle": {"clip": {"loop": true, "length": 1}}}}}})");
    StartFeature("", kFightRowsContent);
    CompleteFightAttributeTypes();
    orders = Dictionary<int64_t, DSExpressOrder>::New();
    const Ref<Entity> holder = Entity::New(700, 1, 0, 0);
    holder->DynamicPropertyMap()->SetItem(logic::DynamicPropertyCode::F_EXPRESS_ORDER_MAP, orders);
    TarnwickManager::Instance()->AddEntity(holder);
    for (int slot = 0; slot < 2; ++slot) {
      const Ptr<SceneObject> bird = SceneObject::Create("Pelican");
      parts.push_back(bird->AddComponent<PelicanHelper>([&](PelicanHelper& made) {
        made.clockObj = SceneObject::Create("Clock", bird);
        made.rewardObj = SceneObject::Create("Reward", bird);
        made.animator = animators.emplace_back(bird->AddComponent<Animator>());
        made.pelicanDeliver = "deliver";
        made.pelicanFly = "fly";
      }));
      animators.back()->SetController(Assets::Require<AnimatorController>("pelican"));
      birds.push_back(bird->AddComponent<SpriteAlive>());
    }
  }
  void Order(int64_t slot, int64_t sentSecondsAgo, int64_t shippingSeconds) {
    const Ref<DSExpressOrder> order = DSExpressOrder::New();
    order->Members().DeliveryTime->SetValue(orvanta::Time::NowMillisecond() - sentSecondsAgo * 1000);
    order->Members().ShippingTime->SetValue(shippingSeconds);
    orders->SetItem(slot, order);
  }
  /// With `places`, the animator that holds each slot's flag "slot0", "slot1".
  void Start(Ptr<Animator> places = nullptr) {
    const std::vector<Any> pelicans{Ptr<Component>(birds[0]), Ptr<Component>(birds[1])};
    if (places) {
      AddListening("DROrderPelicanFly", {{"orderEntityUid", Given(Int64::New(700))},
                                         {"pelicans", pelicans},
                                         {"positionAnim", Ptr<Component>(places)},
                                         {"parameter", std::vector<Any>{std::string("slot0"), std::string("slot1")}}});
    } else {
      AddListening("DROrderPelicanFly", {{"orderEntityUid", Given(Int64::New(700))}, {"pelicans", pelicans}});
    }
    Settle();
  }
  void SetDelivery(int64_t slot, int64_t time, int64_t shippingSeconds = 0) {
    OnWorker([&] {
      orders->GetItem(slot)->Members().ShippingTime->SetValue(shippingSeconds);
      orders->GetItem(slot)->Members().DeliveryTime->SetValue(time);
    });
    Settle();
  }
  bool Shown(Weak<SceneObject> object) const { return Ptr<SceneObject>(object)->ActiveSelf(); }

  engine::TempContent content;
  std::vector<Ptr<Animator>> animators;
  Ref<Dictionary<int64_t, DSExpressOrder>> orders;
  std::vector<Ptr<PelicanHelper>> parts;
  std::vector<Ptr<SpriteAlive>> birds;
};

TEST_F(PelicanFlight, AtTheStartAReturnedOrderShowsItsRewardAndOneOnItsWayItsClock) {
  Order(0, 20, 10);
  Order(1, 1, 60);
  Start();
  EXPECT_TRUE(birds[0]->RenderState());
  EXPECT_TRUE(Shown(parts[0]->rewardObj));
  EXPECT_FALSE(Shown(parts[0]->clockObj));
  EXPECT_FALSE(birds[1]->RenderState());
  EXPECT_TRUE(Shown(parts[1]->clockObj));
  EXPECT_FALSE(Shown(parts[1]->rewardObj));
}

// A pelican without its helper is hidden and reported, and the others go on; an order taken off the map that still
// changes its time is reported with its slot and changes nothing.
TEST_F(PelicanFlight, APelicanWithoutItsHelperAndATimeWithoutAnOrderAreReported) {
  DestroyNow(parts[1]);
  Order(0, 20, 10);
  Start();
  // Once for each initialisation: the renderer's first, and the one that it listens in.
  EXPECT_THAT(TakeErrors(),
              testing::AllOf(testing::Not(testing::IsEmpty()), testing::Each("精灵上未找到PelicanHelper组件")));
  EXPECT_FALSE(birds[1]->RenderState());
  EXPECT_TRUE(birds[0]->RenderState());
  EXPECT_TRUE(Shown(parts[0]->rewardObj));

  const Ref<DSExpressOrder> gone = orders->GetItem(0);
  OnWorker([&] { orders->DelItem(0); });
  Settle();
  OnWorker([&] { gone->Members().DeliveryTime->SetValue(0); });
  Settle();
  EXPECT_THAT(TakeErrors(), testing::ElementsAre("订单数据为空 0"));
  EXPECT_TRUE(Shown(parts[0]->rewardObj));
}

// Each index below a pelican's parent is told its slot, for the screens over it.
TEST_F(PelicanFlight, TheIndexesBelowAPelicanTakeItsSlot) {
  const Ptr<SceneObject> holder = SceneObject::Create("Holder");
  const Ptr<SceneObject> folded = SceneObject::Create("Folded", holder);
  folded->SetActive(false);
  const Ptr<PelicanIndex> index = folded->AddComponent<PelicanIndex>();
  parts[1]->parent = holder->GetTransform();
  Order(1, 1, 60);
  Start();
  EXPECT_EQ(index->value, 1);
}

// The box flies off with the order, and is set down once the pelican has jumped off with the reward taken.
TEST_F(PelicanFlight, TheBoxFliesWithTheOrderAndIsSetDownOnceTheRewardIsTaken) {
  const Ptr<Animator> box = SceneObject::Create("Box", parts[0]->Owner())->AddComponent<Animator>();
  box->SetController(Assets::Require<AnimatorController>("pelican"));
  parts[0]->boxAnim = box;
  parts[0]->deliver = "deliver";
  Order(0, 0, 0);
  orders->GetItem(0)->Members().DeliveryTime->SetValue(0);
  Start();
  SetDelivery(0, orvanta::Time::NowMillisecond(), 1);
  EXPECT_TRUE(box->GetBool("deliver"));
  StepSeconds(3.3);
  ASSERT_TRUE(Shown(parts[0]->rewardObj));
  SetDelivery(0, 0);
  StepSeconds(2.1);
  EXPECT_TRUE(box->Owner()->ActiveSelf());
  EXPECT_FALSE(box->GetBool("deliver"));
  TakeErrors();
}

// The box waits on a pelican at home with nothing delivered; any delivery time shows the reward in its place.
TEST_F(PelicanFlight, AtTheStartThePelicanAtHomeShowsEitherItsBoxOrItsReward) {
  for (const int64_t slot : {0, 1}) {
    const Ptr<SceneObject> box = SceneObject::Create("Box", parts[slot]->Owner());
    parts[slot]->boxAnim = box->AddComponent<Animator>();
    Order(slot, 0, 0);
  }
  orders->GetItem(0)->Members().DeliveryTime->SetValue(0);
  orders->GetItem(1)->Members().DeliveryTime->SetValue(1);  // the earliest time there is
  Start();
  EXPECT_TRUE(Shown(parts[0]->boxAnim->Owner()));
  EXPECT_FALSE(Shown(parts[0]->rewardObj));
  EXPECT_FALSE(Shown(parts[1]->boxAnim->Owner()));
  EXPECT_TRUE(Shown(parts[1]->rewardObj));
}

// At the millisecond of its arrival the order is home, as the rules let its reward be claimed then; a millisecond
// before, it is still on its way. The clock stands still while the pelicans start, so each is read at that moment.
TEST_F(PelicanFlight, AnOrderIsHomeFromTheMillisecondItArrives) {
  const int64_t now = orvanta::Time::NowMillisecond();
  Order(0, 60, 60);
  Order(1, 60, 60);
  orders->GetItem(0)->Members().DeliveryTime->SetValue(now - 60'000);
  orders->GetItem(1)->Members().DeliveryTime->SetValue(now - 60'000 + 1);
  const Ptr<DataRenderer> flight = AddListening(
      "DROrderPelicanFly", {{"orderEntityUid", Given(Int64::New(700))},
                            {"pelicans", std::vector<Any>{Ptr<Component>(birds[0]), Ptr<Component>(birds[1])}}});
  WaitUntil([&] { return flight->Initialized(); });
  ASSERT_EQ(orvanta::Time::NowMillisecond(), now);
  EXPECT_TRUE(birds[0]->RenderState()) << "arrived this millisecond";
  EXPECT_TRUE(Shown(parts[0]->rewardObj));
  EXPECT_FALSE(Shown(parts[0]->clockObj));
  EXPECT_FALSE(birds[1]->RenderState()) << "one millisecond to go";
  EXPECT_TRUE(Shown(parts[1]->clockObj));
  EXPECT_FALSE(Shown(parts[1]->rewardObj));
  TakeErrors();
}

TEST_F(PelicanFlight, ASentOrderComesBackWithItsRewardAndTakingItOpensIt) {
  Order(0, 0, 0);
  orders->GetItem(0)->Members().DeliveryTime->SetValue(0);  // a box waits
  Start();
  SetDelivery(0, orvanta::Time::NowMillisecond(), 1);
  EXPECT_TRUE(animators[0]->GetBool("deliver")) << "it takes off carrying the order";
  StepSeconds(1.7);  // back within a 500 ms firing of its timer
  EXPECT_TRUE(Shown(parts[0]->clockObj)) << "landing ran the clock's step at once";
  EXPECT_FALSE(Shown(parts[0]->rewardObj));
  EXPECT_FALSE(birds[0]->InteractionState()) << "landed, it cannot be tapped before its reward shows";
  StepSeconds(1.6);
  EXPECT_TRUE(Shown(parts[0]->rewardObj));
  EXPECT_TRUE(birds[0]->InteractionState());
  EXPECT_TRUE(birds[0]->RenderState());
  EXPECT_FALSE(animators[0]->GetBool("deliver")) << "and lands without it";
  SetDelivery(0, 0);
  StepSeconds(1.1);
  EXPECT_FALSE(Shown(parts[0]->rewardObj)) << "opened, and gone after the jump";
  TakeErrors();
}

// An order that comes into an empty slot shows that slot's pelican at home with the box, waiting to be sent.
TEST_F(PelicanFlight, AnOrderAddedToAnEmptySlotShowsItsPelicanWithTheBox) {
  const Ptr<SceneObject> box = SceneObject::Create("Box", parts[1]->Owner());
  parts[1]->boxAnim = box->AddComponent<Animator>();
  Order(0, 0, 0);
  Start();
  ASSERT_FALSE(birds[1]->RenderState()) << "no order, no pelican";
  OnWorker([&] {
    const Ref<DSExpressOrder> order = DSExpressOrder::New();
    order->Members().DeliveryTime->SetValue(0);
    orders->SetItem(1, order);
  });
  Settle();
  EXPECT_TRUE(birds[1]->RenderState());
  EXPECT_TRUE(Shown(box));
  EXPECT_FALSE(Shown(parts[1]->clockObj));
  EXPECT_FALSE(Shown(parts[1]->rewardObj));
}

// In the air the pelican draws on the layer after its own, over what stands on the ground, and at home on its own.
TEST_F(PelicanFlight, AFlyingPelicanDrawsOnTheLayerAfterItsOwnAndLandsBackOnIt) {
  const Ptr<SpriteRenderer> drawn = SceneObject::Create("Drawn", birds[0]->Owner())->AddComponent<SpriteRenderer>();
  drawn->sortingLayer = display::SortingLayerId("Default");
  birds[0]->SetRenderers({drawn});
  Order(0, 0, 0);
  orders->GetItem(0)->Members().DeliveryTime->SetValue(0);
  Start();
  SetDelivery(0, orvanta::Time::NowMillisecond(), 1);
  EXPECT_EQ(drawn->sortingLayer, display::SortingLayerId("Sprite")) << "taking off";
  StepSeconds(3.3);
  ASSERT_TRUE(Shown(parts[0]->rewardObj));
  EXPECT_EQ(drawn->sortingLayer, display::SortingLayerId("Default")) << "landed";
  TakeErrors();
}

// The places' animator holds a slot's flag down while its pelican stands at home with a reward, and raises it when
// the pelican jumps off with the reward taken.
TEST_F(PelicanFlight, TakingTheRewardRaisesItsSlotsFlagOnThePlacesAnimator) {
  content.Write("places.controller", R"({"parameters": {"slot0": "Bool", "slot1": "Bool"}, "layers": {
    "Base": {"states": {"Idle": {"clip": {"loop": true, "length": 1}}}},
    "Slot0": {"states": {"Idle": {"clip": {"loop": true, "length": 1}}}},
    "Slot1": {"states": {"Idle": {"clip": {"loop": true, "length": 1}}}}}})");
  const Ptr<Animator> places = SceneObject::Create("Places")->AddComponent<Animator>();
  places->SetController(Assets::Require<AnimatorController>("places"));
  Order(0, 0, 0);
  orders->GetItem(0)->Members().DeliveryTime->SetValue(0);
  Start(places);
  places->SetBool("slot0", true);
  SetDelivery(0, orvanta::Time::NowMillisecond(), 1);
  StepSeconds(3.3);
  ASSERT_TRUE(Shown(parts[0]->rewardObj));
  EXPECT_FALSE(places->GetBool("slot0")) << "landed";
  SetDelivery(0, 0);
  StepSeconds(1.1);
  EXPECT_TRUE(places->GetBool("slot0")) << "off with the reward taken";
  EXPECT_FALSE(places->GetBool("slot1"));
  TakeErrors();
}

// A pelican that came home while the screen was off is at home when it is on again: taking its reward opens it.
TEST_F(PelicanFlight, APelicanBackWhileTheScreenWasOffOpensItsRewardWhenTaken) {
  Order(0, 1, 60);
  const Ptr<SceneObject> screen =
      AddListening("DROrderPelicanFly",
                   {{"orderEntityUid", Given(Int64::New(700))},
                    {"pelicans", std::vector<Any>{Ptr<Component>(birds[0]), Ptr<Component>(birds[1])}}})
          ->Owner();
  Settle();
  ASSERT_FALSE(birds[0]->RenderState()) << "on its way";
  screen->SetActive(false);
  Settle();
  SetDelivery(0, orvanta::Time::NowMillisecond() - 100'000, 1);
  screen->SetActive(true);
  Settle();
  ASSERT_TRUE(Shown(parts[0]->rewardObj));
  SetDelivery(0, 0);
  EXPECT_FALSE(birds[0]->InteractionState()) << "the reward opens";
  TakeErrors();
}

TEST_F(PelicanFlight, UnderACameraAReturningPelicanStillLandsInItsTime) {
  const Ptr<SceneObject> eye = SceneObject::Create("Main Camera");
  eye->SetTag("MainCamera");
  eye->AddComponent<Camera>();
  Order(0, 0, 0);
  orders->GetItem(0)->Members().DeliveryTime->SetValue(0);
  Start();
  SetDelivery(0, orvanta::Time::NowMillisecond(), 1);
  StepSeconds(3.3);
  EXPECT_TRUE(Shown(parts[0]->rewardObj)) << "it has landed, and the coins are out";
  EXPECT_FALSE(animators[0]->GetBool("fly"));
  TakeErrors();
}

TEST_F(PelicanFlight, TheSideItFliesOffToIsDrawnFromTheClocksTicks) {
  Clock::SetWallMilliseconds(1'767'225'600'000);  // the clock is frozen: each run draws the same
  Order(0, 0, 0);
  orders->GetItem(0)->Members().DeliveryTime->SetValue(0);
  const Ptr<Transform> body = birds[0]->GetTransform();
  body->SetLocalScale({0.5f, 1, 1});
  Start();
  std::set<float> sides;
  for (int flight = 0; flight < 8; ++flight) {
    SetDelivery(0, orvanta::Time::NowMillisecond(), 600);
    Clock::AdvanceMilliseconds(37 * flight);  // a tick of its own for each flight
    // The take-off turns the pelican to its side after 3 s, in the frame that draws it.
    for (int frame = 0; frame < 400 && std::abs(body->LocalScale().x) != 1; ++frame) Step();
    const float expected = Random::SeededByLocalTicks().Int32(0, 2) == 0 ? 1.f : -1.f;
    EXPECT_EQ(body->LocalScale().x, expected) << flight;
    sides.insert(body->LocalScale().x);
    SetDelivery(0, 0);
    StepSeconds(2);
    body->SetLocalScale({0.5f, 1, 1});
  }
  EXPECT_EQ(sides.size(), 2u) << "both sides were drawn";
  TakeErrors();
}

TEST_F(PelicanFlight, TwoOrdersThatComeBackTogetherBothLandOnce) {
  for (int64_t slot : {0, 1}) {
    Order(slot, 0, 0);
    orders->GetItem(slot)->Members().DeliveryTime->SetValue(0);
  }
  Start();
  OnWorker([&] {
    for (int64_t slot : {0, 1}) {
      orders->GetItem(slot)->Members().ShippingTime->SetValue(1);
      orders->GetItem(slot)->Members().DeliveryTime->SetValue(orvanta::Time::NowMillisecond());
    }
  });
  Settle();
  StepSeconds(3.3);
  for (int slot : {0, 1}) {
    EXPECT_TRUE(Shown(parts[slot]->rewardObj)) << slot;
    EXPECT_TRUE(birds[slot]->RenderState()) << slot;
  }
  TakeErrors();
}

// Out of sight on a long trip, a drawn pelican is drawn again for the whole of its flight back in.
TEST_F(PelicanFlight, APelicanGoneOutOfSightIsDrawnAgainAsItFliesBack) {
  const Ptr<SceneObject> eye = SceneObject::Create("Main Camera");
  eye->SetTag("MainCamera");
  eye->AddComponent<Camera>();
  const Ptr<SpriteRenderer> look = SceneObject::Create("Body", birds[0]->Owner())->AddComponent<SpriteRenderer>();
  look->sprite = Make<Sprite>(Make<RenderTexture>(10, 10), Sprite::Shape{.pixelsPerUnit = 10});
  birds[0]->renderer = look;
  Order(0, 0, 0);
  orders->GetItem(0)->Members().DeliveryTime->SetValue(0);
  Start();
  const Ptr<Transform> body = look->GetTransform();
  const Vec3 home = body->Position();
  SetDelivery(0, orvanta::Time::NowMillisecond(), 8);
  for (int step = 0; step < 100 && birds[0]->RenderState(); ++step) StepSeconds(0.1);
  ASSERT_FALSE(birds[0]->RenderState()) << "flown out of sight";
  EXPECT_GT((body->Position() - home).LengthSquared(), 1.f) << "it flew off in sight before it was hidden";
  int drawnMoves = 0, hiddenMoves = 0;
  for (int frame = 0; frame < 1000 && !Shown(parts[0]->rewardObj); ++frame) {
    const Vec3 before = body->Position();
    StepFrames();
    if (body->Position() != before) ++(birds[0]->RenderState() ? drawnMoves : hiddenMoves);
  }
  ASSERT_TRUE(Shown(parts[0]->rewardObj)) << "it has landed";
  EXPECT_GT(drawnMoves, 1);
  EXPECT_EQ(hiddenMoves, 0);

  // Drawn all the way in whatever the view, it is checked against the view again once it takes off anew.
  EXPECT_FALSE(birds[0]->AllowCheckInView());
  SetDelivery(0, 0);
  StepSeconds(1.1);
  SetDelivery(0, orvanta::Time::NowMillisecond(), 8);
  EXPECT_TRUE(birds[0]->AllowCheckInView());
  TakeErrors();
}

TEST_F(PelicanFlight, OrdersInSlotsBeyondThePelicansArePassedOver) {
  Order(0, 20, 10);
  Order(2, 20, 10);
  Order(7, 0, 0);
  Start();
  SetDelivery(7, orvanta::Time::NowMillisecond(), 1);
  OnWorker([&] { orders->SetItem(3, DSExpressOrder::New()); });
  Settle();
  StepSeconds(3.3);
  EXPECT_TRUE(Shown(parts[0]->rewardObj)) << "the pelicans that there are stand as their orders say";
  EXPECT_FALSE(Shown(parts[1]->rewardObj));
  EXPECT_FALSE(animators[1]->GetBool("deliver"));
  EXPECT_THAT(TakeErrors(), testing::IsEmpty());
}

// A send that the server does not take is undone on the client while the pelican flies off: the order is as it was,
// with no parcel sent. The pelican then stands at home with the box, and no coins, clock or landing of the flight that
// was undone follow.
TEST_F(PelicanFlight, ASendUndoneInFlightBringsThePelicanHomeWithTheBoxAndNoCoins) {
  Order(0, 0, 0);
  orders->GetItem(0)->Members().DeliveryTime->SetValue(0);
  Start();
  SetDelivery(0, orvanta::Time::NowMillisecond(), 1);
  StepSeconds(0.5);
  SetDelivery(0, 0);
  bool coins = false;
  for (int step = 0; step < 60; ++step) {
    StepSeconds(0.1);
    coins = coins || Shown(parts[0]->rewardObj);
  }
  EXPECT_FALSE(coins) << "coins for a parcel that was never sent";
  EXPECT_TRUE(birds[0]->RenderState()) << "it stands at home";
  EXPECT_FALSE(animators[0]->GetBool("deliver"));
  EXPECT_FALSE(animators[0]->GetBool("fly"));
  TakeErrors();
}

// The box rides on top of the flying pelican; a send undone in flight sets it down on its own again, as does the
// clock's step of a flight that goes on.
TEST_F(PelicanFlight, TheBoxRidesOnTopOfTheFlyingPelicanUntilItIsSetDown) {
  const Ptr<SceneObject> boxObject = SceneObject::Create("Box", parts[0]->Owner());
  const Ptr<Animator> box = boxObject->AddComponent<Animator>();
  box->SetController(Assets::Require<AnimatorController>("pelican"));
  const Ptr<SpriteAlive> boxSprite = boxObject->AddComponent<SpriteAlive>();
  parts[0]->boxAnim = box;
  parts[0]->deliver = "deliver";
  Order(0, 0, 0);
  orders->GetItem(0)->Members().DeliveryTime->SetValue(0);
  Start();
  using SortType = SpriteBase::SortType;
  for (const bool undone : {true, false}) {
    SCOPED_TRACE(undone ? "undone" : "flown");
    SetDelivery(0, orvanta::Time::NowMillisecond(), 1);
    EXPECT_EQ(boxSprite->layerSort, SortType::OnTop);
    EXPECT_TRUE(Same(boxSprite->bottomSprite.Get(), birds[0]));
    if (undone) {
      StepSeconds(0.1);
      SetDelivery(0, 0);
      EXPECT_TRUE(boxObject->ActiveSelf());
      EXPECT_FALSE(box->GetBool("deliver"));
    } else {
      StepSeconds(1.7);  // landed, which runs the clock's step at once
    }
    EXPECT_EQ(boxSprite->layerSort, SortType::Auto);
  }
  TakeErrors();
}

// Once landed, the reward is the order's to take: taken before it shows, it shows at once and opens.
TEST_F(PelicanFlight, ARewardTakenBeforeItShowsShowsAtOnceAndOpens) {
  Order(0, 0, 0);
  orders->GetItem(0)->Members().DeliveryTime->SetValue(0);
  Start();
  SetDelivery(0, orvanta::Time::NowMillisecond(), 1);
  StepSeconds(1.7);  // landed, the coins still to show
  ASSERT_FALSE(Shown(parts[0]->rewardObj));
  SetDelivery(0, 0);
  EXPECT_TRUE(Shown(parts[0]->rewardObj)) << "the waiting step runs first";
  StepSeconds(1.1);
  EXPECT_FALSE(Shown(parts[0]->rewardObj)) << "opened, and gone after the jump";
  EXPECT_TRUE(animators[0]->GetBool("fly")) << "it jumps";
  StepSeconds(0.9);
  EXPECT_FALSE(animators[0]->GetBool("fly")) << "the new box is out";
  TakeErrors();
}

// The jump's step sets the next one while it is made to run at once: each keeps its own time.
TEST_F(PelicanFlight, AnOrderSentDuringTheJumpShowsItsClockInItsOwnTime) {
  Order(0, 20, 10);
  Start();
  SetDelivery(0, 0);  // the reward is taken: it opens, and the pelican jumps in a second
  StepSeconds(0.5);
  SetDelivery(0, orvanta::Time::NowMillisecond(), 60);
  EXPECT_TRUE(animators[0]->GetBool("fly")) << "the jump ran at once";
  StepSeconds(1);
  EXPECT_FALSE(animators[0]->GetBool("fly")) << "the new box came after its 800 ms";
  EXPECT_FALSE(Shown(parts[0]->clockObj)) << "the clock waits its 3000 ms";
  StepSeconds(2.1);
  EXPECT_TRUE(Shown(parts[0]->clockObj));
  TakeErrors();
}

// Home is a little more than one frame's flight away: the step leaves it within a hundredth, and it lands there and
// then, never seen on its way.
TEST_F(PelicanFlight, APelicanWithinAHundredthOfHomeAfterAStepLandsInThatStep) {
  Order(0, 0, 0);
  orders->GetItem(0)->Members().DeliveryTime->SetValue(0);
  const Ptr<DataRenderer> flight = AddListening(
      "DROrderPelicanFly", {{"orderEntityUid", Given(Int64::New(700))},
                            {"pelicans", std::vector<Any>{Ptr<Component>(birds[0]), Ptr<Component>(birds[1])}}});
  // 5 units a second in a 20 ms frame fly 0.1: this is 0.105 away.
  *static_cast<Vec3*>(flight->GetTypeInfo().FindField("offset")->In(*flight)) = {0.063f, 0.084f, 0};
  Settle();
  SetDelivery(0, orvanta::Time::NowMillisecond(), 1);
  const Ptr<Transform> body = birds[0]->renderer ? birds[0]->renderer->GetTransform() : birds[0]->GetTransform();
  for (int frame = 0; frame < 100; ++frame) {
    Step();
    ASSERT_EQ(body->Position(), (Vec3{})) << "on its way after frame " << frame;
  }
  EXPECT_FALSE(animators[0]->GetBool("fly")) << "landed";
  TakeErrors();
}

}  // namespace
}  // namespace project
