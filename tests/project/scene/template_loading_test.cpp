/*
 * Drives a template loader through frames and checks when it counts as loading, what ends up under
 * the parent and that the shared LoadingCount returns to zero. The fixture supplies one template
 * on disk and a parent object, and each test picks the delay or period that decides when loading
 * starts.
 */
#include "orvanta/asset/asset_manager.h"
#include "project/common.h"
#include "project/scene/asset_load_template_with_loading.h"
#include "support/binding/binding_test.h"
#include "support/engine/temp_content.h"

namespace project {
namespace {

using Loader = AssetLoadTemplateWithLoading;

class TemplateLoadingTest : public RuntimeTest {
 protected:
  void SetUp() override {
    Start<AssetManager>();
    content.Write("tree.template", R"({"name": "root"})");
    parent = SceneObject::Create("parent");
  }

  /// The empty name is answered at once, while the other is still loading.
  Ptr<Loader> AddLoader(FieldValues fields) {
    const Ptr<Loader> loader = AddBound<Loader>("AssetLoadTemplateWithLoading", fields);
    // The list pairs a real template with an empty name, so one entry finishes before the other
    // and the loader must not report itself done at the first.
    SetField(*loader, "m_Templates", std::vector<Any>{std::string("tree.template"), std::string()});
    SetField(*loader, "m_Parent", Ref<Transform>(parent->GetTransform()));
    return loader;
  }

  TempContent content;
  Weak<SceneObject> parent;
};

TEST_F(TemplateLoadingTest, ItIsLoadingUntilTheLastInstanceIsThere) {
  const Ptr<Loader> loader = AddLoader(
      {{"m_SmoothInstantiate", true}, {"m_LoadDelay", Loader::LoadDelay::CustomFrame}, {"m_LoadDelayTime", 3}});
  // With a delay of three frames, two steps must leave the count at 0.
  Step(2);
  EXPECT_EQ(Loader::LoadingCount, 0);
  StepUntil([&] { return loader->IsLoading(); });
  StepUntil([&] { return !loader->IsLoading(); });
  EXPECT_TRUE(parent->FindChild("tree"));
  EXPECT_EQ(Loader::LoadingCount, 0);
}

TEST_F(TemplateLoadingTest, ADelayOfNoMillisecondsLoadsInTheFirstFrame) {
  const Ptr<Loader> loader = AddLoader({{"m_LoadDelay", Loader::LoadDelay::CustomMillisecond}});
  Step();
  EXPECT_TRUE(loader->IsLoading());
  StepUntil([&] { return !loader->IsLoading(); });
  EXPECT_TRUE(parent->FindChild("tree"));
}

TEST_F(TemplateLoadingTest, ADestroyedLoaderMakesNothingAndStillCountsDown) {
  const Ptr<Loader> loader = AddLoader({{"m_LoadPeriod", Loader::LoadPeriod::Awake}});
  // The Awake load finishes first, so the child count taken next is a baseline for the load
  // started by hand.
  Settle();
  const int before = parent->ChildCount();
  loader->DoLoadTemplate();
  EXPECT_TRUE(loader->IsLoading());
  EXPECT_EQ(Loader::LoadingCount, 1);
  // Destroyed in mid-load: no child may be added, yet the static count must fall from 1 to 0, or
  // it would stay raised for later loaders.
  DestroyNow(loader);
  Settle();
  EXPECT_EQ(parent->ChildCount(), before);
  EXPECT_EQ(Loader::LoadingCount, 0);
}

}  // namespace
}  // namespace project
