/*
 * Checks the loader that copies templates below itself and switches the copies by boolean
 * conditions. The tests drive it by storing values in a provider beside it, then read the names
 * and active states of its children. A copy is made when first wanted and afterwards only switched
 * on and off.
 */
#include "project/common.h"
#include "support/binding/screen_test.h"

namespace project {
namespace {

class SubObjects : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    content.Write("lamp.template", R"({"components": {"RectTransform": {}}})");
    content.Write("bell.template", R"({"components": {"RectTransform": {}}})");
  }
  /// The loader's copies by name, and whether each is active.
  std::vector<std::string> Copies() const {
    std::vector<std::string> copies;
    for (const auto& child : Node("Loader")->Children()) {
      copies.push_back(child->Name() + (child->ActiveSelf() ? "" : " (off)"));
    }
    return copies;
  }
};

TEST_F(SubObjects, CopiesFollowTheirConditionsAndAreMadeOnce) {
  Show(R"("On": {"components": {"DPStorageForBool": {}}}, "Number": {"components": {"DPStorageForInt64": {}}},
    "Loader": {"components": {"SubObjectLoader": {"configs": [
      {"dpCondition": "../On", "templateRef": {"template": "lamp"}},
      {"templateRef": {"template": "bell"}},
      {"dpCondition": "../Number", "templateRef": {"template": "missing"}}]}}})");
  // The bell has no condition and is made at once. The lamp waits for its first true, and the
  // number, being no boolean, never leads to its missing template being asked for.
  EXPECT_THAT(Copies(), testing::ElementsAre("bell"));

  Store("On", true);
  Store("On", false);
  // The switched-off lamp still exists and can be found; the check after the next true proves that
  // it is reused.
  const Weak<SceneObject> lamp = Node("Loader/lamp");
  Store("On", true);
  EXPECT_THAT(Copies(), testing::ElementsAre("bell", "lamp"));
  EXPECT_TRUE(Same(Node("Loader/lamp"), lamp));

  const Ptr<Component> loader = Node("Loader")->ComponentsView().back();
  // Disabling the loader turns off every copy, even the unconditional bell.
  loader->SetEnabled(false);
  EXPECT_THAT(Copies(), testing::ElementsAre("bell (off)", "lamp (off)"));
  loader->SetEnabled(true);
  EXPECT_THAT(Copies(), testing::ElementsAre("bell", "lamp"));
  EXPECT_TRUE(Same(Node("Loader/lamp"), lamp));
}

TEST_F(SubObjects, TwoEntriesOnOneConditionBothFollowIt) {
  Show(R"("On": {"components": {"DPStorageForBool": {}}},
    "Loader": {"components": {"SubObjectLoader": {"configs": [
      {"dpCondition": "../On", "templateRef": {"template": "lamp"}},
      {"dpCondition": "../On", "templateRef": {"template": "bell"}}]}}})");
  // One change of the provider must reach both entries, in the order of the configs.
  Store("On", true);
  EXPECT_THAT(Copies(), testing::ElementsAre("lamp", "bell"));
  Store("On", false);
  EXPECT_THAT(Copies(), testing::ElementsAre("lamp (off)", "bell (off)"));
}

}  // namespace
}  // namespace project
