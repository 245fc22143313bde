// Controls that derive a few values from one input: equipment use, the management rank, a capsule's flip.
#include "binding/base/data_consumer.h"
#include "binding/provider/storage/storage.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/resource/resource_manager.h"
#include "project/common.h"
#include "project/scene/scene_manager.h"
#include "project/singletons/crafting/equipment.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/buildings.schema.h"
#include "tarnwick/runtime/tarnwick_manager.h"
#include "tarnwick/table/logic_code.schema.h"

namespace project {

/// Whether the player may use an equipment resource, and the equipment level that stands in the way (0 for none). It
/// follows the resource tid as soon as that has one, and the player's levels.
class DCCalcEquipmentAvailable : public DataControl {
  REFLECTED(DCCalcEquipmentAvailable);

  Input<> dpResTid;
  Weak<DPStorageForBool> dpsAvailable;
  Weak<DPStorageForInt64> dpsCurrentLevel;

  void Initialize() override {
    Listen(Equipment::OnAvailableLevelChanged, &Self::Calculate);
    Follow(dpResTid.Provider());
    Calculate();
  }
  void OnValueChange() override { Calculate(); }

  void Calculate() {
    const Ptr<Int64> tid = As<Int64>(dpResTid.Value());
    if (!tid) return Write(false, 0);
    Watch(dpResTid);
    int64_t level = 0;
    const bool available = Equipment::IsEquipmentAvailable(tid->Value(), level);
    Write(available, level);
  }
  void Write(bool available, int64_t level) {
    if (dpsAvailable) dpsAvailable->SetValue(available);
    if (dpsCurrentLevel) dpsCurrentLevel->SetValue(level);
  }
};

DESCRIBE(DCCalcEquipmentAvailable, "Project.Tarnwick.DataControl")
    .Menu("数据提供器/业务功能/计算装备是否可以使用")
    .Field(FIELD(dpResTid), "资源编号")
    .Field(FIELD(dpsAvailable), "结果暂存器")
    .Field(FIELD(dpsCurrentLevel), "等级要求暂存器");

/// The management rank that a total of points reaches, the points within it and the points it spans. At the last rank
/// both are 1. The ranks are in ascending order of points.
class DCManagementScaleRank : public DataControl {
  REFLECTED(DCManagementScaleRank);

  Input<Int64> pointDataProvider;
  Weak<DPStorageForInt64> tidStorage;
  Weak<DPStorageForInt64> inRankPointStorage;
  Weak<DPStorageForInt64> rankUpPointStorage;
  Weak<DPStorageForBool> fullLevelStateStorage;

  void Initialize() override {
    Watch(pointDataProvider);
    Rank(*pointDataProvider);
  }
  void OnValueChange() override { Rank(*pointDataProvider); }

  void Rank(int64_t total) {
    const ManagementScaleRankTable* passed = nullptr;
    for (const ManagementScaleRankTable& row : ManagementScaleRankTable::Get()) {
      if (row.rank_point <= total) {
        passed = &row;
        continue;
      }
      const int64_t floor = passed ? passed->rank_point : 0;
      return Write(total - floor, row.rank_point - floor, passed ? passed->tid : 0, false);
    }
    Write(1, 1, passed ? passed->tid : 0, true);
  }
  void Write(int64_t inRank, int64_t rankUp, int64_t tid, bool full) {
    if (inRankPointStorage) inRankPointStorage->SetValue(inRank);
    if (rankUpPointStorage) rankUpPointStorage->SetValue(rankUp);
    if (tidStorage) tidStorage->SetValue(tid);
    if (fullLevelStateStorage) fullLevelStateStorage->SetValue(full);
  }
};

DESCRIBE(DCManagementScaleRank, "Project.Tarnwick.DataControl")
    .Menu("数据控制器/业务功能/经营规模-当前等级表格编号")
    .Relied(FIELD(pointDataProvider), "总积分数据提供器")
    .Field(FIELD(tidStorage), "当前等级表格编号暂存器")
    .Field(FIELD(inRankPointStorage), "等级内积分暂存器")
    .Field(FIELD(rankUpPointStorage), "升级所需积分暂存器")
    .Field(FIELD(fullLevelStateStorage), "满级状态暂存器");

/// Whether a building capsule is shown flipped: as its entity is, when it is bound to one; else as its decoration
/// extras say, in every scene once it has a decoration entity and otherwise only in the scene it was placed in.
class DCBuildChangeFlipState : public DataControl {
  REFLECTED(DCBuildChangeFlipState);

  Input<Int64> dataProvider;
  Weak<DPStorageForBool> flipStorage;

  void Initialize() override {
    OnValueChange();
    Watch(dataProvider);
  }
  void OnValueChange() override { flipStorage->SetValue(IsFlipped()); }

  bool IsFlipped() const {
    const Ref<Resource> capsule = ResourceManager::Instance()->GetResource(*dataProvider);
    if (!capsule) return false;
    using Extra = logic::ResourcePropertyCode;
    if (const Ref<Int64> entityUid =
            Cast<Int64>(capsule->GetExtra(tarnwick::table::ResourcePropertyCode::ENTITY_UID))) {
      const Ref<Entity> entity = TarnwickManager::Instance()->GetEntity(entityUid->Value());
      return entity && IsTrue(entity->GetDynamicProperty<Boolean>(logic::DynamicPropertyCode::SHOW_IN_SCENE)) &&
             IsTrue(entity->GetDynamicProperty<Boolean>(logic::DynamicPropertyCode::OVERTURN_X));
    }
    const bool overturned = IsTrue(Cast<Boolean>(capsule->GetExtra(Extra::DECORATION_OVERTURN_X)));
    const Ref<Int64> decorationUid = Cast<Int64>(capsule->GetExtra(Extra::DECORATION_ENTITY_UID));
    if (decorationUid && decorationUid->Value() != 0) return overturned;
    const Ref<Int64> scene = Cast<Int64>(capsule->GetExtra(Extra::DECORATION_SCENE_ID));
    return scene && scene->Value() == SceneManager::GetSceneTid(AssetManager::CurrentScene()) && overturned;
  }
  static bool IsTrue(Ptr<Boolean> flag) { return flag && flag->Value(); }
};

DESCRIBE(DCBuildChangeFlipState, "Project.Tarnwick.DataControl")
    .Menu("数据提供器/建筑-建筑变化重置翻转状态")
    .Relied(FIELD(dataProvider), "胶囊唯一编号")
    .Relied(FIELD(flipStorage), "翻转状态暂存器");

}  // namespace project
