
#include "project/common.h"
namespace project {
namespace {

// A library's label is stored in records, ranks the type registry and orders the creation of singletons, so a type
// keeps the label of the library it was written in, also when its folder moves into a library of its own.
TEST(LibraryLabels, ATypeOfEachLibraryKeepsItsLabel) {
  const struct {
    std::string_view type, label;
  } cases[] = {
      {"Engine.SceneObject", "engine"},                      // engine
      {"Engine.Graphic", "engine"},                          // display
      {"Orvanta.DataStructure.Object", "orvanta"},           // orvanta
      {"Orvanta.UI.Form", "orvanta"},                        // forms
      {"Tarnwick.TarnwickManager", "tarnwick"},              // tarnwick
      {"Tarnwick.DataRenderer.DRTemplateLoad", "tarnwick"},  // binding
      {"Fight.Asset.AbilitiesAsset", "fight"},               // fight_scene
      {"Core.ImageCustom", "core"},                          // core
      {"Project.Tarnwick.GlobalVariable", "project"},        // project
      {"Project.Base.DataSyncManager", "project"},           // rules
  };
  for (const auto& [type, label] : cases) {
    SCOPED_TRACE(type);
    const base::TypeInfo* found = base::TypeRegistry::Find(type);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Library(), label);
  }
}

}  // namespace
}  // namespace project
