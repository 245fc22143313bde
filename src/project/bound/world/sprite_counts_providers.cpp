// How many fight sprites of each kind a scene places, and how many of those in the current scene are dead.
#include "binding/base/attributes.h"
#include "binding/base/data_provider_of.h"
#include "project/fight/sprite/sprite_fight.h"
#include "project/scene/scene_manager.h"
#include "rules/table/fight.schema.h"
#include "rules/table/scenes.schema.h"
#include "rules/table/sprites.schema.h"

namespace project {

/// Sprite tid -> the fight sprites that a scene places of it, leaving out some sprite types.
class DPSceneSpriteFightCountMap : public ComputedProvider<Dictionary<int64_t, Int64>> {
  REFLECTED(DPSceneSpriteFightCountMap);

  bool OwnsElements() const override { return true; }

  Input<Int64> dataProvider;
  std::vector<int64_t> ignoreSpriteTypes;

  OrderedMap<int64_t, int64_t> Compute() override {
    OrderedMap<int64_t, int64_t> counts;
    for (const SceneSpriteTable& placed : SceneSpriteTable::Get()) {
      if (placed.scene != *dataProvider || placed.uid <= 0) continue;
      const RowPtr<SpriteTable> sprite = SpriteTable::Get(placed.sprite);
      if (!sprite || !FightSpriteTable::Get(placed.sprite)) continue;
      if (std::ranges::find(ignoreSpriteTypes, sprite->type) != ignoreSpriteTypes.end()) continue;
      ++counts[placed.sprite];
    }
    return counts;
  }
  /// Another scene starts it afresh.
  bool RebuildsOnChange() const override { return true; }
};

DESCRIBE(DPSceneSpriteFightCountMap, "Project.Tarnwick.DataProvider")
    .Menu("数据提供器/副本-场景中战斗精灵数量集合")
    .Relied(FIELD(dataProvider), "场景编号数据提供器")
    .Field(FIELD(ignoreSpriteTypes), "忽略指定类型的精灵", ExcelTidAttribute{"精灵类型表"});

/// Sprite tid -> the dead fight sprites of the current scene. A recount drops the kinds with none dead; a dead sprite
/// that leaves only lowers its count.
class DPSceneSpriteActiveCountMap : public DataProviderOf<Dictionary<int64_t, Int64>> {
  REFLECTED(DPSceneSpriteActiveCountMap);

  std::vector<Weak<SpriteFight>> m_SpriteList;

  Ref<Object> Initialize() override {
    Listen(SceneManager::SceneChange, [this] { ReDoInitialize(); });
    m_SpriteList.clear();
    const Ref<Dictionary<int64_t, Int64>> counts = Dictionary<int64_t, Int64>::New();
    for (const Ptr<SpriteBase>& each : SpriteBase::SpriteList()) {
      const Ptr<SpriteFight> sprite = Watched(each);
      if (sprite && !sprite->Active())
        counts->SetItem(sprite->spriteId, ValueOf(counts->GetItem(sprite->spriteId)) + 1);
    }
    Listen(SpriteBase::OnSpriteAdd, &Self::OnSpriteAdd);
    Listen(SpriteBase::OnSpriteRemove, &Self::OnSpriteRemove);
    return counts;
  }
  void Dispose() override {
    RecycleElements(Result());
    m_SpriteList.clear();
  }

  /// Follows a fight sprite of the current scene; none for any other.
  Ptr<SpriteFight> Watched(Ptr<SpriteBase> each) {
    const Ptr<SpriteFight> sprite = As<SpriteFight>(each);
    if (!sprite || sprite->SceneHandle() != SceneManager::CurrentScene()) return nullptr;
    m_SpriteList.push_back(sprite);
    Listen(sprite->OnActiveChange, &Self::Recount);
    return sprite;
  }
  /// Empties the map and counts again, so that item listeners hear each kind go and come back.
  void Recount() {
    const Ptr<Dictionary<int64_t, Int64>> counts = Result();
    if (m_SpriteList.empty() || !counts) return;
    counts->Clear();
    for (const Weak<SpriteFight>& sprite : m_SpriteList) {
      if (sprite && !sprite->Active())
        counts->SetItem(sprite->spriteId, ValueOf(counts->GetItem(sprite->spriteId)) + 1);
    }
  }
  void OnSpriteAdd(Ptr<SpriteBase> added) {
    const Ptr<SpriteFight> sprite = Watched(added);
    if (sprite && !sprite->Active())
      Result()->SetItem(sprite->spriteId, ValueOf(Result()->GetItem(sprite->spriteId)) + 1);
  }
  void OnSpriteRemove(Ptr<SpriteBase> removed) {
    const auto at =
        std::ranges::find_if(m_SpriteList, [&](const Weak<SpriteFight>& each) { return Same(each, removed); });
    if (at == m_SpriteList.end()) return;
    m_SpriteList.erase(at);
    const Ptr<SpriteFight> sprite = As<SpriteFight>(removed);
    StopListening(sprite->OnActiveChange);
    const Ptr<Int64> count = Result()->GetItem(sprite->spriteId);
    if (!sprite->Active() && count) count->SetValue(std::max<int64_t>(0, count->Value() - 1));
  }
};

DESCRIBE(DPSceneSpriteActiveCountMap, "Project.Tarnwick.DataProvider").Menu("数据提供器/副本-场景中精灵死亡数量集合");

}  // namespace project
