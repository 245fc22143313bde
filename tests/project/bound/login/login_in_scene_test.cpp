#include "orvanta/asset/asset_manager.h"
#include "orvanta/localization/localization_manager.h"
#include "project/common.h"
#include "support/binding/binding_test.h"
#include "support/project/scene_world.h"

namespace project {
namespace {

/// The login screen opened over a running game, with the player aboard.
class LoginInScene : public SceneWorldTest {
 protected:
  void SetUp() override {
    SceneWorldTest::SetUp();
    WriteScene("ship", SceneCode::SHIP, true);
    content.Write("login.template", R"({"components": {"HotUpdate": {}, "DPAccountsForDev": {},
        "DPStorageForString#server": {}, "DPStorageForString#account": {}, "DPStorageForBool#done": {},
        "DRLoginForDev": {"serverDataProvider": ":server", "accountDataProvider": ":account",
                          "accountsDataProvider": ".", "statusDataProvider": ":done"}}})");
    LocalizationManager::Instance()->AddRawString(1, "no server");
  }
};

// A failure in play is the reconnect form's to tell, and it ends the login's hearing of failures as off the scene.
TEST_F(LoginInScene, AFailureInPlayIsNotToldAndTheLoginStopsHearingFailures) {
  Boot();
  Settle(SceneCode::SHIP);
  ASSERT_TRUE(Manager()->GetPlayer());
  const Ptr<SceneObject> screen = AssetManager::InstantiateAsset("login");
  Step();
  screen->FindComponents<DPStorageForString>().at(1)->SetValue("typed");
  screen->FindComponent<DataRenderer>()->Do();
  const Ptr<rules::NetworkManager> network = rules::NetworkManager::Instance();
  network->ReceiveFailureEvent(0, "");
  EXPECT_EQ(TakeShownError(), "");

  DestroyNow(Manager()->GetPlayer()->Owner());
  ASSERT_FALSE(Manager()->GetPlayer());
  network->ReceiveFailureEvent(0, "");
  EXPECT_EQ(TakeShownError(), "");
}

}  // namespace
}  // namespace project
