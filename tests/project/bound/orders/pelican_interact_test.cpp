/*
 * Exercises the tap that opens or collects a pelican's order, and the provider that finds the uid
 * to interact with. For the taps, PlacePelican builds one chain: SpriteInInteraction names bird 8,
 * the bird's parent slot carries index 2, and entity 500 keeps an order under key 2. A test shows
 * a small layout, clicks or stores a value, and reads what the components left in storages and in
 * the name note. The sprite in interaction, the note and the current scene are static state, so
 * they have to be cleared between tests.
 */
#include "binding/renderer/form.h"
#include "orvanta/time/time.h"
#include "project/bound/orders/pelican_index.h"
#include "project/bound/sprites/dp_sprite_interaction_instance_id.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_alive.h"
#include "project/scene/scene_manager.h"
#include "project/ui/holders/scene_holders.h"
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
    // Drops names an earlier test may have left in the static note; otherwise the first
    // Collected() could report them.
    binding::NameNote::Taken();
    loadedScene = "island";  // where the pelican is looked up by its uid
  }
  // The sprite in interaction outlives the fixture: without this reset the next test would start
  // with bird 8 still set.
  ~PelicanTaps() override { SpriteInInteraction::Set(0); }
  // Reading empties the note, so a check sees only what ran since the previous one.
  static std::string Collected() { return binding::NameNote::Taken(); }

  /// A pelican of index 2, which the player can interact with, and the entity 500 that holds its order.
  Ref<DSExpressOrder> PlacePelican() {
    InstallTable<FightAttributeTypeTable>(R"({"3001009": {"tid": 3001009, "base_value": 1, "calc": 1}})");
    CompleteFightAttributeTypes();
    InstallTable<FightConstantTable>(R"({"2": {"tid": 2, "value": 1}})");
    const Ref<Dictionary<int64_t, DSExpressOrder>> orders = Dictionary<int64_t, DSExpressOrder>::New();
    const Ref<DSExpressOrder> order = DSExpressOrder::New();
    // The key has to equal the PelicanIndex value on the slot below; that is how a tap gets from
    // the bird to this order.
    orders->SetItem(int64_t{2}, order);
    const Ref<Entity> holder = Entity::New(500, 1, 0, 0);
    holder->DynamicPropertyMap()->SetItem(logic::DynamicPropertyCode::F_EXPRESS_ORDER_MAP, orders);
    TarnwickManager::Instance()->AddEntity(holder);

    // Built dormant, so that the index and the bird are in place before the slot enters the active
    // scene. The index sits on the slot and the uid on its child.
    const Ref<SceneObject> slot = SceneObject::CreateDormant("Slot");
    slot->AddComponent<PelicanIndex>([](PelicanIndex& made) { made.value = 2; });
    const Ptr<SceneObject> bird = SceneObject::Create("Bird", slot);
    bird->AddComponent(*TypeRegistry::Find("Project.Fight.Sprite.SpriteAlive"),
                       [](Component& made) { static_cast<SpriteAlive&>(made).uidInScene = 8; });
    slot->MoveToScene(Scene::Active());
    SpriteInInteraction::Set(8);
    return order;
  }
};

TEST_F(PelicanTaps, APelicansDeliveredOrderIsCollectedAndAnUnsentOneOpened) {
  const Ref<DSExpressOrder> order = PlacePelican();
  // "a" notes its own name when it is run, so a collected "a" means that executeGetReward ran. No
  // executeOpenForm is given, so the other branch shows only in the index it stores.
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
  // Measured on the unsent order, so that the taps below can allow for the time a click itself
  // takes.
  const int64_t clickLasts = Time::NowMillisecond() - pressed;
  EXPECT_EQ(Collected(), "") << "not sent yet: the order form, which this test has none of";
  EXPECT_EQ(Cast<Int64>(Part<DPStorage>("Index").Value())->Value(), 2);
  // Sent for a 60 s flight: collected only once it has landed; in the millisecond it lands the offer opens.
  order->Members().ShippingTime->SetValue(60);
  for (const auto& [ago, collected] :
       {std::pair{59'000, ""}, std::pair{60'000, ""}, std::pair{60'001, "a"}, std::pair{61'000, "a"}}) {
    // Setting the time back from the click's end puts exactly "ago" between sending and landing of
    // the tap. If a click lasts 32 ms, the 60'001 case stores now + 32 - 60'001; the tap lands at
    // now + 32, one millisecond past the 60'000 of the flight, and collects.
    order->Members().DeliveryTime->SetValue(Time::NowMillisecond() + clickLasts - ago);
    Click(Node("Tap"));
    EXPECT_EQ(Collected(), collected) << "sent " << ago << " ms before the tap";
  }
}

TEST_F(PelicanTaps, TheInteractUidIsThatOfThePelicanOfTheIndexInTheCurrentScene) {
  InstallTable<FightAttributeTypeTable>(R"({"3001009": {"tid": 3001009, "base_value": 1, "calc": 1}})");
  CompleteFightAttributeTypes();
  InstallTable<FightConstantTable>(R"({"2": {"tid": 2, "value": 1}})");
  SceneManager::SetCurrentScene(Scene::Active()->Handle());
  // Once it runs, pelicans are heard as they come, whichever scene they come in.
  Show(R"("Index": {"components": {"DPStorageForInt64": {}}},
          "Uid": {"components": {"DPExpressOrderInteractUid": {"indexDataProvider": "/Index"}}})");
  Store("Index", int64_t{0});
  EXPECT_EQ(Stored<Int64>("Uid"), 0);
  const Ptr<Scene> elsewhere = Scene::Create("elsewhere");
  // Both pelicans have index 2, and the one elsewhere comes first: a lookup by index alone could
  // answer 9.
  for (const auto& [scene, uid] : {std::pair{elsewhere, 9}, std::pair{Scene::Active(), 8}}) {
    const Ref<SceneObject> slot = SceneObject::CreateDormant("Slot");
    slot->AddComponent<PelicanIndex>([](PelicanIndex& made) { made.value = 2; });
    const Ptr<SceneObject> bird = SceneObject::Create("Bird", slot);
    bird->AddComponent<PelicanHelper>();
    bird->AddComponent(*TypeRegistry::Find("Project.Fight.Sprite.SpriteAlive"),
                       [uid](Component& made) { static_cast<SpriteAlive&>(made).uidInScene = uid; });
    slot->MoveToScene(scene);
  }
  // The change from 0 to 2 makes the provider look again, now that both pelicans are there.
  Store("Index", int64_t{2});
  EXPECT_EQ(Stored<Int64>("Uid"), 8) << "the pelican of another scene is passed over";
  // No pelican has index 3, so the uid goes back to 0 instead of keeping the 8 it last found.
  Store("Index", int64_t{3});
  EXPECT_EQ(Stored<Int64>("Uid"), 0);
  // The current scene is static too, and must not go on naming this test's scene.
  SceneManager::SetCurrentScene(0);
}

// A tap closes the form that the pelican's buttons sit in once the order form is there; a direct trigger, which runs as
// it is shown while its flag is true, leaves that form open.
TEST_F(PelicanTaps, OnlyATapClosesTheFormThatOpensTheOrder) {
  PlacePelican();
  // Both triggers share one DRFormOpen and one index storage; they differ in the state they read
  // and in that Direct starts inactive.
  Show(R"("Open": {"components": {"DRFormOpen": {}}},
          "Yes": {"components": {"DPDefaultForBool": {"value": true}}},
          "No": {"components": {"DPDefaultForBool": {"value": false}}},
          "Owner": {"components": {"DPDefaultForInt64": {"value": 500}}},
          "Index": {"components": {"DPStorageForInt64": {}}},
          "Tap": {"components": {"Image": {}, "RTOrderInteract": {"stateDataProvider": "/No",
                    "orderEntityUid": "/Owner", "executeOpenForm": "/Open", "indexStorage": "/Index"}}},
          "Direct": {"active": false, "components": {"RTOrderInteract": {"stateDataProvider": "/Yes",
                       "orderEntityUid": "/Owner", "executeOpenForm": "/Open", "indexStorage": "/Index"}}})");
  Step(2);
  const binding::DRFormOpen& open = Part<binding::DRFormOpen>("Open");
  // Gives -1 while nothing is stored yet, so the check before the first tap needs no value there.
  const auto index = [this] {
    const Ptr<Int64> stored = As<Int64>(Part<DPStorage>("Index").Value());
    return stored ? stored->Value() : -1;
  };
  EXPECT_NE(index(), 2) << "nothing runs before a tap";
  Click(Node("Tap"));
  EXPECT_EQ(index(), 2);
  EXPECT_TRUE(open.closeSelf);

  // Clears the 2 that the tap stored, so that a 2 seen later can only come from Direct.
  Part<DPStorage>("Index").SetValue(int64_t{0});
  Node("Direct")->SetActive(true);
  Step(2);
  EXPECT_EQ(index(), 2) << "shown with its flag true, it runs";
  // The tap left closeSelf true on this same component, so the direct trigger must have written
  // false itself.
  EXPECT_FALSE(open.closeSelf);
}

}  // namespace
}  // namespace project
