/*
 * Checks that a module can be put away only while it is bare. Buildings are found through the
 * subject's own list of entities, whereas decorations lie in a shared container and name their
 * module by uid.
 */
#include "rules/common.h"
#include "rules/table/container.schema.h"
#include "support/rules/feature_test.h"

namespace rules::logic {
namespace {

class PutAway : public FeatureTest {
 protected:
  void SetUp() override {
    StartFeature("F_SHIP_TID", R"(
table ResourceContainerTable
  ResourceContainerCode.DECORATION  type=ResourceContainerTypeCode.RESOURCE
entity Hut = 200  infinitely
)");
    SetSubject(Module());
  }

  Ref<Entity> Module() { return AddEntity("Subject", {{Prop::F_SHIP_TID, 3}}); }
  void Build() {
    const Uid building = AddEntity("Hut", {})->Uid();
    OnWorker([&] { Subject()->Entities()->AddItem(Int64::New(building)); });
  }
  void Decorate(Uid module) {
    const Ref<Resource> flag = Loose("Wood");
    // This extra is the only tie between the flag and a module.
    flag->SetExtra(ResourcePropertyCode::DECORATION_ENTITY_UID, module);
    OnWorker([&] {
      Inventory()
          .GetResourceContainer(ResourceContainerCode::DECORATION)
          ->AddResource(ResourceContainerCode::DECORATION, flag);
    });
  }
};

// A building on the deck, or a decoration placed on the module, keeps it out; one placed on another module does not.
TEST_F(PutAway, OnlyABareModuleIsPutAway) {
  const Refusal built{"not bare", {}, ErrorCode::F_SHIP_NO_BUILDING_EXIST_BUILDING};
  const Uid first = Subject()->Uid();
  EXPECT_TRUE(Try("F_SHIP_NO_BUILDING"));
  Decorate(first);
  ExpectRefused("F_SHIP_NO_BUILDING", {built});

  // The flag still lies in the container but names the first module, so the second passes until it
  // gets a building of its own.
  SetSubject(Module());
  EXPECT_TRUE(RunAgain());
  Build();
  ExpectRefused("F_SHIP_NO_BUILDING", {built});
}

}  // namespace
}  // namespace rules::logic
