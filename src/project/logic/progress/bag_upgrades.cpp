/*
 * Reports bag upgrades through one template, declared once for each kind of bag. The flow leaves
 * the tid of the new level in memory, and the template looks up the capacity in that bag's level
 * table.
 */
#include "project/logic/base/game_unit.h"
#include "project/table/container.schema.h"
#include "project/table/soda_making.schema.h"
#include "project/zendik_sdk/reporter/building_reporters.h"

namespace project::logic {
namespace {

using UpgradedBag = BackpackUpgradeEventReporter::EventType;

/// Reports the capacity of the level that a bag has been raised to.
template <class LevelTable>
class BagUpgradeReport : public ComputeUnit {
 public:
  BagUpgradeReport(int64_t input, UpgradedBag bag) : m_Input(input), m_Bag(bag) {}

 private:
  Status Run(ComputeUnitParam& param) override {
    const auto level = LevelTable::Get(param.GetMemory<Tid>(m_Input));
    // A tid without a row is reported with capacity 0, and the unit still succeeds.
    ReportOnSuccess<BackpackUpgradeEventReporter>({.eventType = m_Bag, .level = level ? level->capacity : 0});
    return Success;
  }

  const int64_t m_Input;
  const UpgradedBag m_Bag;
};

ON_LOAD(BagUpgradeReports) {
  // Table, memory code and bag kind must be changed together: the compiler would accept the soda
  // table beside the Cell kind.
  DeclareUnit<BagUpgradeReport<BagCapacityTable>>(
      "CUFGlobalBackpackUpgradeForSdk", ComputeUnitCode::F_GLOBAL_BACKPACK_UPGRADE_FOR_SDK,
      InputMemoryCode::F_GLOBAL_BACKPACK_UPGRADE_FOR_SDK_TID, UpgradedBag::Cell);
  DeclareUnit<BagUpgradeReport<BagSodaCapacityTable>>(
      "CUFGlobalBackpackSodaUpgradeForSdk", ComputeUnitCode::F_GLOBAL_BACKPACK_SODA_UPGRADE_FOR_SDK,
      InputMemoryCode::F_GLOBAL_BACKPACK_SODA_UPGRADE_FOR_SDK_TID, UpgradedBag::Soda);
}

}  // namespace
}  // namespace project::logic
