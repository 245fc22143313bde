/*
 * Measures two costs of the interface code: adding and removing one item at the end of a list of
 * 5,000 keys against one of 100, and how often the top display recalculates when 100 requests
 * change between two frames. The first is a ratio of times, the second a plain count. The small
 * components here stand in for the data source and the item template that the list view is given.
 */
#include "engine/frame/frame.h"
#include "orvanta/utility/routine_utility.h"
#include "project/common.h"
#include "project/ui/list/item_list.h"
#include "project/ui/top_display.h"
#include "support/figure.h"

namespace project {
namespace {

/// Keys appended and taken off at the end; also a plain host.
class BenchKeys : public Component, public IItemListDataSourceOf<int64_t> {
  REFLECTED(BenchKeys);

 public:
  std::vector<int64_t> keys;

  void Initialize() override {}
  void Dispose() override {}
  // Hands out the vector itself, so changing it tells nobody: whoever edits the keys raises the
  // matching event afterwards, as AppendOne does.
  const std::vector<int64_t>& DataList() const override { return keys; }
};

class BenchItem : public Component, public IItemListItemOf<int64_t> {
  REFLECTED(BenchItem);

 public:
  int32_t Index() const override { return m_Index; }
  void SetIndex(int32_t index) override {
    // The new index is stored before the handlers run, so one that calls Index() sees it already.
    // As the field starts at -1, a first index of 0 still counts as a change.
    if (index != m_Index) OnIndexChanged.Raise(m_Index = index);
  }
  int64_t Data() const override { return m_Data; }
  void SetData(int64_t data) override { m_Data = data; }

 private:
  int32_t m_Index = -1;
  int64_t m_Data = 0;
};

DESCRIBE(BenchKeys, "Bench");
DESCRIBE(BenchItem, "Bench");

/// A shown list of so many keys.
Ptr<BenchKeys> ShowList(int count) {
  const Ptr<SceneObject> root = SceneObject::Create("List");
  const Ptr<SceneObject> content = SceneObject::Create("Content", root);
  const Ptr<SceneObject> suppressed = SceneObject::Create("Suppressed", root);
  suppressed->AddComponent<RectTransform>();
  const Ptr<SceneObject> item = SceneObject::Create("Item", suppressed);
  item->AddComponent<BenchItem>();
  const Ptr<BenchKeys> keys = root->AddComponent<BenchKeys>();
  // The keys are in place before the view is added, so no add events are raised for them.
  for (int i = 0; i < count; ++i) keys->keys.push_back(i);
  root->AddComponent<ItemListViewForInt64>([&](ItemListViewForInt64& view) {
    view.dataSource = keys;
    view.content = content->GetTransform();
    view.suppressedItemContainer = RectTransform::Of(suppressed);
    view.controller.itemTemplate = item;
  });
  return keys;
}

/// One key appended, then taken off again for the next round, its item recycled.
void AppendOne(BenchKeys& list) {
  const int64_t key = -1;
  list.keys.push_back(key);
  // Both events carry the key's own position, though the size is read at different moments: with
  // 100 keys, the add gives 101 - 1 = 100 and the removal, raised after the pop, gives 100.
  list.OnItemAdd.Raise({key, static_cast<int32_t>(list.keys.size()) - 1});
  list.keys.pop_back();
  list.OnItemDel.Raise({key, static_cast<int32_t>(list.keys.size()), true});
}

FIGURE("itemlist.add", 2) {
  const Ptr<BenchKeys> many = ShowList(5'000);
  const Ptr<BenchKeys> few = ShowList(100);
  return Ratio([&] { AppendOne(*many); }, [&] { AppendOne(*few); });
}

FIGURE("topbar.calc", 1) {
  const Ptr<SceneObject> host = SceneObject::Create("Host");
  RoutineUtility::Init(host->AddComponent<BenchKeys>());
  host->AddComponent<TopDisplay>();
  std::vector<Ref<TopDisplay::DisplayInfo>> requests;
  for (int i = 0; i < 100; ++i) {
    requests.push_back(TopDisplay::DisplayInfo::New());
    TopDisplay::Add(requests.back());
  }
  Frame::Step();
  const int64_t before = TopDisplay::CalcCount();
  // One hundred marks without a frame between them: if they are folded into one recalculation the
  // figure is 1, and one recalculation per mark would give 100.
  for (const auto& request : requests) {
    request->currencyList.push_back(static_cast<Tid>(requests.size()));
    TopDisplay::MarkDirty();
  }
  Frame::Step();
  // A second frame, so that a recalculation put off until then, or repeated, is counted too.
  Frame::Step();
  return static_cast<double>(TopDisplay::CalcCount() - before);
}

}  // namespace
}  // namespace project
