/*
 * Checks that an instantiated asset whose AssetLoadForm lists the same template twice leaves one
 * form open, not two, once a step has let the loading run.
 */
#include "forms/asset/asset_load_form.h"
#include "forms/common.h"
#include "support/forms/form_fixture.h"

namespace forms {
namespace {

class AssetLoadFormTest : public FormTest {
 protected:
  AssetLoadFormTest() { StartForms(); }
};

TEST_F(AssetLoadFormTest, OpensEachFormOnce) {
  content.Write("hud.template", R"({"components": {"UI.Form": {}}})");
  content.Write("loader.template",
                R"({"components": {"AssetLoadForm": {"m_Templates": ["hud.template", "", "hud.template"]}}})");
  AssetManager::InstantiateAsset("loader");
  Step();
  EXPECT_EQ(FormManager::AllForms().size(), 1u);
}

}  // namespace
}  // namespace forms
