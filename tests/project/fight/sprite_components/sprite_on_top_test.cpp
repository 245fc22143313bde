/*
 * Checks that a sprite loaded into a template slot is placed on top of the sprite whose extension
 * names that slot. Two storages feed the loader in Slot, one with the template's name and one with
 * the flag that starts it. Once the load has settled, the hat must know Body as its bottom sprite
 * and Body must count the hat's renderer.
 */
#include "binding/renderer/template_load.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_alive.h"
#include "support/binding/screen_test.h"
#include "support/project/fight_stage.h"

namespace project {
namespace {

class SpriteOnTop : public binding::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    InstallFightRows();
  }
};

// The loaded hat is drawn over the body, which counts the hat's renderers to leave room for them in its orders.
TEST_F(SpriteOnTop, WhatATemplateRendererLoadsIsDrawnOnTopOfTheSprite) {
  content.Write("hat.template", R"({"children": {"Hat": {"components": {"SpriteRenderer": {},
      "Project.Fight.Sprite.SpriteAlive": {"renderer": "."}}}}})");
  Show(R"("Flag": {"components": {"DPStorageForBool": {}}}, "Name": {"components": {"DPStorageForString": {}}},
      "Slot": {"components": {"RTEventListener": {"dataRenderer": "."},
          "DRTemplateLoad": {"statusProvider": "/Flag", "templateProvider": "/Name"}}},
      "Body": {"components": {"SpriteRenderer": {}, "Project.Fight.Sprite.SpriteAlive": {"renderer": ".", "layerSort": 1},
          "Project.Fight.Sprite.Extension.SpriteOnTopForTemplateLoad": {"templateLoad": "/Slot"}}})");
  const Ptr<SpriteBase> body = Node("Body")->FindComponent<SpriteBase>();
  ASSERT_TRUE(body);
  ASSERT_EQ(body->layerSort, SpriteBase::SortType::Auto);
  // The name is stored before the flag, so the loader has a template to load when it is switched
  // on.
  Store("Name", std::string("hat"));
  Store("Flag", true);
  Settle();
  const Ptr<SpriteBase> hat = Node("Slot")->FindInChildren<SpriteAlive>();
  ASSERT_TRUE(hat);
  EXPECT_EQ(hat->layerSort, SpriteBase::SortType::OnTop);
  EXPECT_TRUE(Same(hat->bottomSprite, body));
  EXPECT_EQ(body->TopSpriteCount(), 1) << "one renderer of the hat";
}

}  // namespace
}  // namespace project
