// The boxes on islands: which box a sprite is, and what is still inside one.
#include "binding/base/data_provider_of.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/resource/resource_utility.h"
#include "project/bound/sprites/sprite_by_uid_providers.h"
#include "rules/table/islands.schema.h"

namespace project {
namespace {

/// The box that a sprite is, or 0 for any other kind of sprite.
int64_t BoxIdOf(const SpriteAlive& sprite) {
  static const TypeInfo* const kBox = TypeRegistry::Find("Project.Fight.Sprite.SpriteBox");
  if (!kBox || !sprite.GetTypeInfo().IsA(*kBox)) return 0;
  return *static_cast<const int64_t*>(kBox->FindField("boxId")->In(sprite));
}

}  // namespace

/// The box tid of the sprite with a uid in the provider's scene, 0 for another kind. A sprite that comes later is
/// waited for.
class DPIslandBoxTidByUid : public RebuiltProvider<Int64> {
  REFLECTED(DPIslandBoxTidByUid);

  Input<Int64> dataProvider;
  /// The sprite of the uid that came while it waited.
  Weak<SpriteAlive> m_Announced;

  Ref<Object> Initialize() override {
    Watch(dataProvider);
    Ptr<SpriteAlive> sprite = FindSpriteByUid(*this, *dataProvider);
    // The sprite is announced before its uid can be looked up: the one announced stands for the look.
    const Ptr<SpriteAlive> announced = std::exchange(m_Announced, nullptr);
    if (!sprite && announced && announced->uidInScene == static_cast<int32_t>(*dataProvider)) sprite = announced;
    if (!sprite) Listen(SpriteBase::OnSpriteAdd, &Self::OnSpriteAdd);
    return Int64::New(sprite ? BoxIdOf(*sprite) : 0);
  }
  void OnSpriteAdd(Ptr<SpriteBase> added) {
    const Ptr<SpriteAlive> sprite = As<SpriteAlive>(added);
    if (!sprite || !Same(sprite->GetScene(), GetScene())) return;
    if (sprite->uidInScene != static_cast<int32_t>(*dataProvider)) return;
    m_Announced = sprite;
    ReDoInitialize();
  }
};

DESCRIBE(DPIslandBoxTidByUid, "Project.Tarnwick.DataProvider")
    .Menu("数据提供器/ 业务功能/岛上箱子-箱子编号(通过精灵唯一编号)")
    .Relied(FIELD(dataProvider), "目标数据提供器");

/// What is still in a box: its package less what was collected from it, one entry a resource; nothing once emptied.
class DPIslandBoxResourceList : public RebuiltProvider<List<Resource>> {
  REFLECTED(DPIslandBoxResourceList);

  using CollectedMap = Dictionary<int64_t, Dictionary<int64_t, Int64>>;

  Input<Int64> boxIdDataProvider;
  Input<List<Int64>> emptyBoxListDataProvider;
  Input<CollectedMap> collectedBoxTidCountMapDataProvider;

  Ref<Object> Initialize() override {
    Watch(boxIdDataProvider);
    for (const Ptr<DataProvider> optional :
         {emptyBoxListDataProvider.Provider(), collectedBoxTidCountMapDataProvider.Provider()}) {
      if (!optional) continue;
      Follow(optional);
      WatchItems(optional);
    }
    const Tid box = *boxIdDataProvider;
    const RowPtr<IslandBoxTable> row = IslandBoxTable::Get(box);
    const Ptr<ResourceManager> resources = ResourceManager::Instance();
    if (!row || !resources) return nullptr;
    const Ptr<List<Int64>> emptied = emptyBoxListDataProvider.Value();
    if (emptied && emptied->IndexOfValue(box) >= 0) return List<Resource>::New();
    const Ptr<CollectedMap> collectedMap = collectedBoxTidCountMapDataProvider.Value();
    const Ptr<Dictionary<int64_t, Int64>> collected = collectedMap ? collectedMap->GetItem(box) : nullptr;
    ResourceArray inside;
    for (const auto& [tid, count] : resources->ParsePackageResourceCount(row->package)) {
      const int64_t remaining = count - (collected ? ValueOf(collected->GetItem(tid)) : 0);
      if (remaining <= 0) continue;
      const ResourceArray stacks = resources->Create(tid, remaining);
      inside.insert(inside.end(), stacks.begin(), stacks.end());
    }
    rules::ResourceUtility::IgnoreSuperposition(inside, false);
    const Ref<List<Resource>> list = List<Resource>::New();
    list->AddItems(inside);
    return list;
  }
  void Dispose() override { RecycleElements(Result()); }
};

DESCRIBE(DPIslandBoxResourceList, "Project.Tarnwick.DataProvider")
    .Menu("数据提供器/ 业务功能/岛上箱子-资源列表")
    .Relied(FIELD(boxIdDataProvider), "箱子编号数据提供器")
    .Field(FIELD(emptyBoxListDataProvider), "空箱子列表数据提供器")
    .Field(FIELD(collectedBoxTidCountMapDataProvider), "已领取箱子资源编号数量集合数据提供器");

}  // namespace project
