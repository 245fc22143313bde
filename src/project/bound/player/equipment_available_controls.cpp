// Whether the player may use an equipment, and the level that stands in the way.
#include "binding/base/data_consumer.h"
#include "binding/provider/storage/storage.h"
#include "project/common.h"
#include "project/singletons/crafting/equipment.h"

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
    if (!Calculate()) Write(false, 0);
  }
  void OnValueChange() override { Calculate(); }
  // While the resource tid has gone, the last answer stands; a new tid is answered at once.
  void ReInitializing(Ptr<DataProvider>) override {}
  void ReDoInitializeFrom(Ptr<DataProvider>) override { Calculate(); }

  /// False, and nothing written, without a resource tid.
  bool Calculate() {
    const Ptr<Int64> tid = As<Int64>(dpResTid.Value());
    if (!tid) return false;
    Watch(dpResTid);
    int64_t level = 0;
    const bool available = Equipment::IsEquipmentAvailable(tid->Value(), level);
    Write(available, level);
    return true;
  }
  void Write(bool available, int64_t level) {
    if (dpsAvailable) dpsAvailable->SetValue(available);
    if (dpsCurrentLevel) dpsCurrentLevel->SetValue(level);
  }
};

DESCRIBE(DCCalcEquipmentAvailable, "Project.Tarnwick.DataControl")
    .Menu(" 数据提供器/ 业务功能/计算装备是否可以使用")
    .Field(FIELD(dpResTid), "资源编号")
    .Field(FIELD(dpsAvailable), "结果暂存器")
    .Field(FIELD(dpsCurrentLevel), "等级要求暂存器");

}  // namespace project
