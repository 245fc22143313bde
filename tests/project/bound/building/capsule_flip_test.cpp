#include "binding/provider/storage/storage.h"
#include "orvanta/resource/resource_manager.h"
#include "project/common.h"
#include "rules/logic/properties.schema.h"
#include "support/binding/binding_test.h"
#include "support/rules/game_logic_test.h"

namespace project {
namespace {

using Extra = logic::ResourcePropertyCode;

class CapsuleFlip : public GameLogicTest {
 protected:
  void SetUp() override {
    GameLogicTest::SetUp();
    Install("table ResourceTable  db_type=3\n  Hut = 81");
    LogIn({{"Hut", 1}});  // the capsule's uid is 1
  }
  /// Whether the capsule, given these extras besides those of earlier calls, is shown flipped.
  bool Flipped(std::vector<std::pair<Tid, Ref<Object>>> extras) {
    OnWorker([&] {
      const Ref<Resource> capsule = Inventory().GetResource(1);
      for (const auto& [extra, value] : extras) capsule->SetExtra(extra, value);
    });
    const auto storage = AddBound<DPStorageForBool>("DPStorageForBool");
    AddBound<Component>("DCBuildChangeFlipState",
                        {{"dataProvider", Given(Int64::New(1))}, {"flipStorage", Ptr<Component>(storage)}});
    Settle();
    return Shown<Boolean>(storage);
  }
};

// Placed in a scene that is not on show, a capsule is flipped only once it has a decoration entity.
TEST_F(CapsuleFlip, ACapsuleFlippedElsewhereShowsFlippedOnlyWithADecorationEntity) {
  const Ref<Object> elsewhere = Int64::New(999);
  EXPECT_FALSE(Flipped({{Extra::DECORATION_OVERTURN_X, Boolean::New(true)}, {Extra::DECORATION_SCENE_ID, elsewhere}}));
  EXPECT_FALSE(Flipped({{Extra::DECORATION_ENTITY_UID, Int64::New(0)}})) << "an entity uid of 0 is none";
  EXPECT_TRUE(Flipped({{Extra::DECORATION_ENTITY_UID, Int64::New(5)}}));
  EXPECT_FALSE(Flipped({{Extra::DECORATION_OVERTURN_X, Boolean::New(false)}}));
}

}  // namespace
}  // namespace project
