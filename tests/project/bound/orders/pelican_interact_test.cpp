#include "orvanta/time/time.h"
#include "project/bound/orders/pelican_index.h"
#include "project/bound/sprites/dp_sprite_interaction_instance_id.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_alive.h"
#include "rules/logic/properties.schema.h"
#include "rules/structure/records/orders.h"
#include "rules/table/fight.schema.h"
#include "support/binding/screen_test.h"
#include "support/display/pointer_input.h"
#include "support/display/ui_test.h"
#include "support/rules/fight_attribute_types.h"
#include "support/tarnwick/tables.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {
namespace {

class PelicanTaps : public ScreenTest {
 protected:
  PelicanTaps() {
    binding::NameNote::Taken();
    loadedScene = "island";  // where the pelican is looked up by its uid
  }
  static std::string Collected() { return binding::NameNote::Taken(); }
};

TEST_F(PelicanTaps, APelicansDeliveredOrderIsCollectedAndAnUnsentOneOpened) {
  InstallTable<FightAttributeTypeTable>(R"({"3001009": {"tid": 3001009, "base_value": 1, "calc": 1}})");
  CompleteFightAttributeTypes();
  InstallTable<FightConstantTable>(R"({"2": {"tid": 2, "value": 1}})");
  const Ref<Dictionary<int64_t, DSExpressOrder>> orders = Dictionary<int64_t, DSExpressOrder>::New();
  const Ref<DSExpressOrder> order = DSExpressOrder::New();
  orders->SetItem(int64_t{2}, order);
  const Ref<Entity> holder = Entity::New(500, 1, 0, 0);
  holder->DynamicPropertyMap()->SetItem(logic::DynamicPropertyCode::F_EXPRESS_ORDER_MAP, orders);
  TarnwickManager::Instance()->AddEntity(holder);

  const Ref<SceneObject> slot = SceneObject::CreateDormant("Slot");
  slot->AddComponent<PelicanIndex>([](PelicanIndex& made) { made.value = 2; });
  const Ptr<SceneObject> bird = SceneObject::Create("Bird", slot);
  bird->AddComponent(*TypeRegistry::Find("Project.Fight.Sprite.SpriteAlive"),
                     [](Component& made) { static_cast<SpriteAlive&>(made).uidInScene = 8; });
  slot->MoveToScene(Scene::Active());
  SpriteInInteraction::Set(8);
  Show(R"("a": {"components": {"NameNote": {}}},
          "No": {"components": {"DPDefaultForBool": {"value": false}}},
          "Owner": {"components": {"DPDefaultForInt64": {"value": 500}}},
          "Index": {"components": {"DPStorageForInt64": {}}},
          "Tap": {"components": {"Image": {}, "RTOrderInteract": {"stateDataProvider": "/No",
                    "orderEntityUid": "/Owner", "executeGetReward": "/a", "indexStorage": "/Index"}}})");
  Step(2);
  // The clock stands still but for frames: a tap lands as its click ends.
  const int64_t pressed = Time::NowMillisecond();
  Click(Node("Tap"));
  const int64_t clickLasts = Time::NowMillisecond() - pressed;
  EXPECT_EQ(Collected(), "") << "not sent yet: the order form, which this test has none of";
  EXPECT_EQ(Cast<Int64>(Part<DPStorage>("Index").Value())->Value(), 2);
  // Sent for a 60 s flight: collected only once it has landed; in the millisecond it lands the offer opens.
  order->Members().ShippingTime->SetValue(60);
  for (const auto& [ago, collected] :
       {std::pair{59'000, ""}, std::pair{60'000, ""}, std::pair{60'001, "a"}, std::pair{61'000, "a"}}) {
    order->Members().DeliveryTime->SetValue(Time::NowMillisecond() + clickLasts - ago);
    Click(Node("Tap"));
    EXPECT_EQ(Collected(), collected) << "sent " << ago << " ms before the tap";
  }
  SpriteInInteraction::Set(0);
}

}  // namespace
}  // namespace project
