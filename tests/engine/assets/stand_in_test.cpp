/*
 * Checks what the asset cache gives back for an asset that does not exist. While standing in is
 * on, the placeholder registered for the type comes back and an error is logged; once it is off,
 * the same kind of request throws. The cache is one shared instance, so the fixture turns standing
 * in on again when a test ends.
 */
#include "engine/assets/asset_cache.h"
#include "engine/assets/asset_kinds.h"
#include "engine/assets/assets.h"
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

TEST_F(StandIns, AMissingAssetIsReportedOnceUntilTheAssetsAreUnloaded) {
  AssetCache& cache = AssetCache::Instance();
  for (int i = 0; i < 2; ++i) cache.Follow("menu.asset", TypeOf<Dish>(), "stew");
  EXPECT_EQ(log.Errors().size(), 1u);
  Assets::UnloadAll();
  // The same request as before, so the second error comes from the unload having cleared the
  // record of what was reported.
  cache.Follow("menu.asset", TypeOf<Dish>(), "stew");
  EXPECT_EQ(log.Errors().size(), 2u) << "after an unload it is told of again";
}

}  // namespace
}  // namespace engine
