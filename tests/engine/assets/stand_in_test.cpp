#include "engine/assets/asset_cache.h"
#include "engine/assets/asset_kinds.h"
#include "support/engine/engine_test.h"
#include "support/engine/temp_content.h"

namespace engine {
namespace {

class Dish : public Asset {
  REFLECTED(Dish);

 public:
  int32_t minutes = 0;
  bool standsIn = false;
};
DESCRIBE(Dish, "Test").Field(FIELD(minutes));

class StandIns : public EngineTest {
 protected:
  StandIns() {
    RegisterPlaceholder(TypeOf<Dish>(), [] {
      const Ref<Dish> dish = Make<Dish>();
      dish->standsIn = true;
      return dish;
    });
  }
  ~StandIns() override { AssetCache::Instance().SetStandingIn(true); }

  TempContent content;
};

// The game goes on with a placeholder and an error; a check of the content is refused what is missing instead.
TEST_F(StandIns, AMissingAssetIsStoodInForOnlyWhileStandingIn) {
  AssetCache& cache = AssetCache::Instance();
  const Ref<Dish> stew = Cast<Dish>(cache.Follow("menu.asset", TypeOf<Dish>(), "stew"));
  EXPECT_TRUE(stew->standsIn);
  EXPECT_THAT(log.Errors(), testing::ElementsAre(testing::HasSubstr("menu.asset: there is no")));

  cache.SetStandingIn(false);
  EXPECT_ANY_THROW(cache.Follow("menu.asset", TypeOf<Dish>(), "soup"));
}

}  // namespace
}  // namespace engine
