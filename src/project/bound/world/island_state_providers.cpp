// One island for the screens: whether it can be landed on, is unlocked or new, its fish, and a compass's first island.
#include "binding/base/data_provider_of.h"
#include "project/bound/red_dot/new_items.h"
#include "project/singletons/island.h"
#include "rules/table/fishing.schema.h"
#include "rules/table/islands.schema.h"

namespace project {

/// Whether the player may land on an island.
class DPIslandOpen : public ComputedProvider<Boolean> {
  REFLECTED(DPIslandOpen);

  Input<Int64> dpIslandTid;

  void Subscribe() override {
    // A closed island stays in the open set: the events say it, not the set.
    Listen(Island::OnIslandOpened, [this](Tid island) {
      if (island == *dpIslandTid) Publish(true);
    });
    Listen(Island::OnIslandClosed, [this](Tid island) {
      if (island == *dpIslandTid) Publish(false);
    });
  }
  bool Compute() override { return Island::IsIslandOpened(*dpIslandTid); }
};

DESCRIBE(DPIslandOpen, "Project.Tarnwick.DataProvider")
    .Menu("数据提供器/ 业务功能/基地-岛屿可登陆")
    .Relied(FIELD(dpIslandTid), "岛屿编号数据提供器");

/// Whether an island is unlocked. Nothing locks an island again.
class DPIslandUnlocked : public ComputedProvider<Boolean> {
  REFLECTED(DPIslandUnlocked);

  Input<Int64> dpIslandTid;

  void Subscribe() override {
    Listen(Island::OnIslandUnlocked, [this](Tid island) {
      if (island == *dpIslandTid) Publish(true);
    });
  }
  bool Compute() override { return Island::IsIslandUnlocked(*dpIslandTid); }
};

DESCRIBE(DPIslandUnlocked, "Project.Tarnwick.DataProvider")
    .Menu("数据提供器/ 业务功能/基地-岛屿已解锁")
    .Relied(FIELD(dpIslandTid), "岛屿编号数据提供器");

/// Whether an island is marked new, as its red dot says. An island without a row has no dot, and is not new.
class DPIslandIsNew : public ComputedProvider<Boolean> {
  REFLECTED(DPIslandIsNew);

  Input<Int64> dpIslandTid;
  Ref<RedDotIslandIsNew> m_RedDot;

  bool Compute() override {
    const Ptr<RedDotIslandIsNew> node = RedDotIslandIsNew::Get(*dpIslandTid);
    if (!Same(node, m_RedDot)) {
      if (m_RedDot) StopListening(m_RedDot->RedDotStateChanged);
      m_RedDot = node;
      if (m_RedDot) Listen(m_RedDot->RedDotStateChanged, &Self::Refresh);
    }
    return m_RedDot && m_RedDot->RedDotState() != IRedDot::State::None;
  }
  void Dispose() override { m_RedDot = nullptr; }
};

DESCRIBE(DPIslandIsNew, "Project.Tarnwick.DataProvider")
    .Menu("数据提供器/ 业务功能/基地-是否为新岛屿")
    .Relied(FIELD(dpIslandTid), "岛屿编号");

/// The fish of an island's pools, each once, mapped to 1. Empty for an island without pools.
class DPIslandFishMapTest : public ComputedProvider<Dictionary<int64_t, Int64>> {
  REFLECTED(DPIslandFishMapTest);

  Input<Int64> dpIslandTid;

  OrderedMap<int64_t, int64_t> Compute() override {
    OrderedMap<int64_t, int64_t> fish;
    const RowPtr<IslandFishPoolTable> island = IslandFishPoolTable::Get(*dpIslandTid);
    if (!island) return fish;
    for (const int64_t poolTid : island->fish_pool) {
      if (const RowPtr<FishPoolTable> pool = FishPoolTable::Get(poolTid)) {
        for (const int64_t each : pool->fish) fish.TryAdd(each, 1);
      }
    }
    return fish;
  }
  /// Another island starts it afresh.
  bool RebuildsOnChange() const override { return true; }
};

DESCRIBE(DPIslandFishMapTest, "Project.Tarnwick.DataProvider")
    .Menu("数据提供器/ 业务功能/基地-岛屿鱼类集合")
    .Relied(FIELD(dpIslandTid), "岛屿编号数据提供器");

/// The first island of the first area that a compass opens. None without such an island.
class DPIslandTidByCompass : public RebuiltProvider<Int64> {
  REFLECTED(DPIslandTidByCompass);

  Input<Int64> dpCompassTid;

  Ref<Object> Initialize() override {
    Watch(dpCompassTid);
    const std::vector<Tid>* areas = Island::GetIslandAreaTidesByCompassTid(*dpCompassTid);
    if (!areas) return nullptr;
    const RowPtr<IslandAreaTable> area = IslandAreaTable::Get(areas->empty() ? 0 : areas->front());
    const Tid island = area && !area->islands.empty() ? area->islands[0] : 0;
    if (!IslandTable::Get(island)) return nullptr;
    return Int64::New(island);
  }
};

DESCRIBE(DPIslandTidByCompass, "Project.Tarnwick.DataProvider")
    .Menu("数据提供器/ 业务功能/基地-指南针解锁的首个岛屿编号")
    .Relied(FIELD(dpCompassTid), "指南针编号数据提供器");

}  // namespace project
