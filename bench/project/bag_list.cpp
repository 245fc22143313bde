#include "orvanta/resource/resource_manager.h"
#include "project/bound/resource/bag_item.h"
#include "project/bound/resource/bag_resource_list.h"
#include "project/common.h"
#include "support/binding/screen_test.h"
#include "support/figure.h"
#include "support/rules/game_resources.h"

namespace project {
namespace {

constexpr int kAddsPerSample = 16;

/// The bag shown with blanks, the dungeon pack's ten items and the expand button.
class ShownBag : public ScreenTest {
 public:
  ShownBag() {
    InstallGameContent(R"(
table ResourceContainerTable  type=ResourceContainerTypeCode.RESOURCE
  1  base_capacity=2_200
  10  base_capacity=10
table ResourceDBTypeTable
  2  container=1 repeat_num=1
  4  container=10 repeat_num=1
table ResourceTable  db_type=2
  20
  50  db_type=4
)");
    m_Rules = InstallGameResources();
    content.Write("form_root.template",
                  R"({"components": {"FormRoot": {}, "CanvasRaycaster": {}, "EventSystem": {}}})");
    AssetManager::InstantiateAsset("form_root");
    FormManager::LoadThroughAssetManager();
    StartLogic<AssetManager, FormManager, ResourceManager>();
    OnWorker([&] {
      LogInInventory();
      for (Uid uid = 1; uid <= 10; ++uid) Container(10)->AddResource(10, Resource::New(100'000 + uid, 50, 1));
    });
    Step();
    Show(R"("Tid": {"components": {"DPStorageForInt64": {}}}, "Count": {"components": {"DPStorageForInt64": {}}},
      "Bag": {"components": {"RectTransform": {}, "BagResourceList": {"dpContainerTid": "../Tid",
          "dpsResourceCount": "../Count", "content": "Content", "recycledItemContent": "Parked",
          "resourceItem": "Parked/Item", "blankItem": "Parked/Blank", "expandButtonItem": "Parked/Expand"}},
        "children": {"Content": {"components": {"RectTransform": {}}}, "Parked": {"components": {"RectTransform": {}},
          "children": {"Item": {"components": {"DPBagItemResourceUid": {}}}, "Blank": {}, "Expand": {}}}}})");
    Store("Tid", 1);
  }
  ~ShownBag() override {
    TearDown();
    ResourceManager::SetExternalAction(nullptr);
  }
  void TestBody() override {}

  /// One stack added to a bag of so many stacks, as the list hears it; the bag is filled first, untimed. A frame's
  /// hearing is a few microseconds, which a busy machine's jitter can double, so that a sample is the mean of a few.
  double Time(int stacks) {
    if (m_Stacks != stacks) {
      OnWorker([&] {
        const Ref<List<Resource>> filled = List<Resource>::New();
        for (Uid uid = 1; uid <= stacks; ++uid) filled->AddItem(Resource::New(uid, 20, 1));
        Container(1)->SetResource(filled);
      });
      Step();
      m_Stacks = stacks;
    }
    double seconds = 0;
    for (int add = 0; add < kAddsPerSample; ++add) {
      OnWorker([&] { Container(1)->AddResource(1, Resource::New(99'999, 20, 1)); });
      seconds += bench::RunningSeconds([&] { Step(); });
      OnWorker([&] { Container(1)->DeleteByUid(99'999); });
      Step();
    }
    return seconds / kAddsPerSample;
  }

 private:
  static Ptr<ResourceContainer> Container(Tid tid) { return ResourceManager::Instance()->GetResourceContainer(tid); }

  std::shared_ptr<ResourceImplement> m_Rules;
  int m_Stacks = 0;
};

FIGURE("bag.add", 2) {
  ShownBag bag;
  return RatioOfTimes([&] { return bag.Time(2'000); }, [&] { return bag.Time(100); });
}

}  // namespace
}  // namespace project
