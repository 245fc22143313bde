// The management rank that the player's points reach.
#include "binding/base/data_consumer.h"
#include "binding/provider/storage/storage.h"
#include "project/common.h"
#include "rules/table/buildings.schema.h"

namespace project {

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
    .Menu(" 数据控制器/ 业务功能/经营规模-当前等级表格编号")
    .Relied(FIELD(pointDataProvider), "总积分数据提供器")
    .Field(FIELD(tidStorage), "当前等级表格编号暂存器")
    .Field(FIELD(inRankPointStorage), "等级内积分暂存器")
    .Field(FIELD(rankUpPointStorage), "升级所需积分暂存器")
    .Field(FIELD(fullLevelStateStorage), "满级状态暂存器");

}  // namespace project
