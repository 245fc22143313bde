/*
 * Landing points arrive through a static callback slot, and the holder keeps the last one for each
 * scene but announces only those of the current scene. The test calls the slot directly, as a
 * scene load would, and compares the announced points with the stored ones.
 */
#include "project/player_control/player_transport_data.h"

#include "binding/renderer/scene_load.h"
#include "orvanta/asset/asset_manager.h"
#include "support/orvanta/runtime_fixture.h"

namespace project {
namespace {

using testing::ElementsAre;

class TransportDestinations : public RuntimeTest {
 protected:
  void SetUp() override {
    Start<AssetManager>();
    holder = SceneObject::Create("Transport")->AddComponent<PlayerTransportData>();
    holder->LoadSceneSuccess.Add([this](Vec3 at) { told.push_back(at); });
  }
  void TearDown() override {
    // The slot and the current scene are static and outlive the fixture, so both are reset for the
    // next test.
    DRSceneLoad::LoadSceneSuccess = nullptr;
    AssetManager::ForgetCurrentScene();
  }

  Ptr<PlayerTransportData> holder;
  std::vector<Vec3> told;
};

// Scene loads and landings reach the holder through the scene-loading renderers' slot, while it is enabled.
TEST_F(TransportDestinations, EachSceneKeepsItsLastAndOnlyTheCurrentOneIsTold) {
  EXPECT_TRUE(Same(PlayerTransportData::Instance(), holder));
  AssetManager::Instance()->SetCurrentScene("farm.scene");
  DRSceneLoad::LoadSceneSuccess("cave.scene", {1, 2, 3});
  DRSceneLoad::LoadSceneSuccess("farm.scene", {4, 5, 6});
  DRSceneLoad::LoadSceneSuccess("farm.scene", {7, 8, 9});
  EXPECT_THAT(told, ElementsAre(Vec3{4, 5, 6}, Vec3{7, 8, 9}));
  ASSERT_TRUE(holder->TransportDestinations().Find("cave.scene"));
  EXPECT_EQ(*holder->TransportDestinations().Find("cave.scene"), (Vec3{1, 2, 3})) << "not current, but kept";
  ASSERT_TRUE(holder->TransportDestinations().Find("farm.scene"));
  EXPECT_EQ(*holder->TransportDestinations().Find("farm.scene"), (Vec3{7, 8, 9}));

  holder->Owner()->SetActive(false);
  // A disabled holder empties the slot, and enabling it fills the slot again. The landing after
  // that is the third one told.
  EXPECT_FALSE(DRSceneLoad::LoadSceneSuccess);
  holder->Owner()->SetActive(true);
  DRSceneLoad::LoadSceneSuccess("farm.scene", {0, 0, 1});
  EXPECT_EQ(told.size(), 3u);
}

}  // namespace
}  // namespace project
