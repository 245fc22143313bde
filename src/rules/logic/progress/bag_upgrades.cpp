/*
 * Reports a bag's new capacity after an upgrade, through one template that is registered twice.
 * The level table comes in as the template argument, and the kind of bag through the constructor.
 */
#include "rules/logic/base/game_unit.h"
#include "rules/table/container.schema.h"
#include "rules/table/soda_making.schema.h"
#include "rules/zendik_sdk/reporter/building_reporters.h"

namespace rules::logic {
namespace {

using UpgradedBag = BackpackUpgradeEventReporter::EventType;

/// Reports the capacity of the level that a bag has been raised to, the input TID.
template <class LevelTable>
class BagUpgradeReport : public ComputeUnit {
 public:
  explicit BagUpgradeReport(UpgradedBag bag) : m_Bag(bag) {}

 private:
  Status Run(ComputeUnitParam& param) override {
    // A level without a row is reported with a capacity of 0. The step still succeeds, so a gap in
    // the table does not stop the upgrade's flow.
    const auto level = LevelTable::Get(param.GetMemory<Tid>(role::TID));
    ReportOnSuccess<BackpackUpgradeEventReporter>({.eventType = m_Bag, .level = level ? level->capacity : 0});
    return Success;
  }

  const UpgradedBag m_Bag;
};

ON_LOAD(BagUpgradeReports) {
  DeclareUnit<BagUpgradeReport<BagCapacityTable>>(
      "CUFGlobalBackpackUpgradeForSdk", ComputeUnitCode::F_GLOBAL_BACKPACK_UPGRADE_FOR_SDK, UpgradedBag::Cell);
  DeclareUnit<BagUpgradeReport<BagSodaCapacityTable>>(
      "CUFGlobalBackpackSodaUpgradeForSdk", ComputeUnitCode::F_GLOBAL_BACKPACK_SODA_UPGRADE_FOR_SDK, UpgradedBag::Soda);
}

}  // namespace
}  // namespace rules::logic
