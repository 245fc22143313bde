#include "project/fight/sprite/sprite_player.h"
#include "project/table/fight.schema.h"
#include "support/project/scene_world.h"
#include "support/tarnwick/tables.h"

namespace project {
namespace {

class PlayerScenes : public SceneWorldTest {
 protected:
  void SetUp() override {
    SceneWorldTest::SetUp();
    InstallTable<FightAttributeTypeTable>(R"({"3001009": {"tid": 3001009, "base_value": 1, "calc": 1}})");
    InstallTable<FightConstantTable>(R"({"1": {"tid": 1, "value": 1}})");
    for (const auto& [name, tid] :
         std::initializer_list<std::pair<const char*, int64_t>>{{"ship", SceneCode::SHIP}, {"shore", kShore}}) {
      content.Write(std::string(name) + ".scene",
                    Format(R"({{"objects": {{"Marker": {{"components": {{"SceneTid": {{"sceneTid": {0}}}}}}},
        "Ground": {{"components": {{"NavMeshModifier": {{}}, "TilemapColliderCombine2D": {{}}}}}},
        "Hero": {{"components": {{"BoxCollider": {{}}, "SpritePlayer": {{"waitRevertPosition": false}}}}}}}}}})",
                           tid));
    }
  }

  static Ptr<SpritePlayer> Hero(const std::string& scenePath) { return As<SpritePlayer>(PlayerOf(scenePath)); }
};

TEST_F(PlayerScenes, TheRealPlayerUncoversEachSceneOfAChange) {
  Boot();
  Settle(SceneCode::SHIP);
  const Ptr<SpritePlayer> aboard = Hero("ship.scene");
  ASSERT_TRUE(aboard);
  EXPECT_TRUE(Shown("ship.scene"));
  EXPECT_TRUE(aboard->RevertPosition() && aboard->Visible() && aboard->OnSafeGround());

  SceneManager::Exit(nullptr);
  Settle(kShore);
  const Ptr<SpritePlayer> ashore = Hero("shore.scene");
  ASSERT_TRUE(ashore);
  EXPECT_TRUE(Shown("shore.scene"));
  EXPECT_FALSE(Shown("ship.scene"));
  EXPECT_TRUE(ashore->OnSafeGround());
  EXPECT_EQ(SpritePlayer::PlayerList().size(), 2u) << "both scenes keep their own player";

  SceneManager::Enter(nullptr);
  Settle(SceneCode::SHIP);
  EXPECT_TRUE(Shown("ship.scene"));
  EXPECT_FALSE(Shown("shore.scene"));
  for (const std::string& error : TakeLog()) ADD_FAILURE() << error;
}

}  // namespace
}  // namespace project
