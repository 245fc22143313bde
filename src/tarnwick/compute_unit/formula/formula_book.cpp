/*
 * Answers which formulas an entity may make, and runs the luck of studying one. Each of the two
 * books supplies a catalogue, the test of ownership and the yield, and hands the base class the
 * codes of the properties for its studied list and its failures. The books themselves hold nothing
 * that changes, so one constant instance of each serves every entity; progress lies in the dynamic
 * properties reached through param.
 */
#include "tarnwick/compute_unit/formula/formula_book.h"

#include "base/system/clock.h"
#include "base/system/random.h"
#include "orvanta/task/task_manager.h"
#include "tarnwick/compute_unit/base/package_unit.h"
#include "tarnwick/compute_unit/resource/resource_steps.h"

namespace tarnwick {
namespace {

Ref<Entity> ParentOfRun(const ComputeUnitParam& param) {
  return TarnwickManager::Instance()->GetEntity(param.entity->Parent());
}

class SynthesisBook final : public FormulaBook {
 public:
  constexpr SynthesisBook()
      : FormulaBook(DynamicPropertyCode::RESOURCE_COMPOSE_STATIC_FORMULA_LIST,
                    DynamicPropertyCode::RESOURCE_COMPOSE_STATIC_STUDY_FAIL_TIMES) {}

  bool IsOwnedBy(const ComputeUnitParam& param, Tid formulaTid) const override {
    // Must come before Catalogue(), which counts on the action being there.
    if (!GetExternalAction<IResourceComposeStatic>()) return false;
    // If the studied list is kept elsewhere than on entities, no maker is asked for and the
    // formula passes, known or not.
    if (!IsKeptOnEntities(param)) return true;
    const Tid maker = Catalogue().GetEntity(formulaTid);
    const Ref<Entity> parent = ParentOfRun(param);
    return param.entity->Tid() == maker || (parent && parent->Tid() == maker);
  }
  IResourceComposeStatic& Catalogue() const override { return *Ptr(GetExternalAction<IResourceComposeStatic>()); }
  CountMap Yield(Tid formulaTid) const override { return {{Catalogue().GetResource(formulaTid), 1}}; }
};

class ConversionBook final : public FormulaBook {
 public:
  constexpr ConversionBook()
      : FormulaBook(DynamicPropertyCode::RESOURCE_CONVERSION_FORMULA_LIST,
                    DynamicPropertyCode::RESOURCE_CONVERSION_STUDY_FAIL_TIMES) {}

  /// A maker 0 stands for every entity without a parent.
  bool IsOwnedBy(const ComputeUnitParam& param, Tid formulaTid) const override {
    if (!GetExternalAction<IResourceConversion>()) return false;
    const std::vector<Tid> makers = Catalogue().GetEntities(formulaTid);
    if (!IsKeptOnEntities(param)) return !makers.empty() || Catalogue().GetOutput(formulaTid) != 0;  // if it exists
    const Ref<Entity> parent = ParentOfRun(param);
    const Tid parentTid = parent ? parent->Tid() : 0;
    return std::ranges::any_of(makers, [&](Tid maker) { return maker == param.entity->Tid() || maker == parentTid; });
  }
  IResourceConversion& Catalogue() const override { return *Ptr(GetExternalAction<IResourceConversion>()); }
  CountMap Yield(Tid formulaTid) const override {
    // The output is a package, so the yield can be several kinds, where SynthesisBook yields one
    // piece of one.
    return Inventory().ParsePackageResourceCount(Catalogue().GetOutput(formulaTid), nullptr, /*unpackBox=*/true);
  }
};

/// In [0, 1), by millionths. The seed is the local time in ticks of 100 nanoseconds since the year 1.
float DrawForStudy() {
  constexpr int64_t kTicksBefore1970 = 621'355'968'000'000'000, kTicksPerMillisecond = 10'000;
  constexpr int32_t kSteps = 1'000'000;
  // The milliseconds give the coarse part, the nanoseconds the ticks within one: 1,234,567 ns are
  // 12,345 ticks, of which 2,345 are kept.
  const int64_t ticks = kTicksBefore1970 +
                        (Clock::WallMilliseconds() + Clock::LocalOffsetMilliseconds()) * kTicksPerMillisecond +
                        Clock::Nanoseconds() / 100 % kTicksPerMillisecond;
  return static_cast<float>(Random(ticks % std::numeric_limits<int32_t>::max()).Int32(0, kSteps)) / kSteps;
}

}  // namespace

const FormulaBook& FormulaBook::Synthesis() {
  static constexpr SynthesisBook book;
  return book;
}

const FormulaBook& FormulaBook::Conversion() {
  static constexpr ConversionBook book;
  return book;
}

bool FormulaBook::HasStudied(const ComputeUnitParam& param, Tid formulaTid) const {
  const auto studied = param.GetDynamicProperty<ICollectionList>(studiedList);
  return studied && studied->GetItemIndexByValue(formulaTid) >= 0;
}

bool FormulaBook::MayMake(const ComputeUnitParam& param, Tid formulaTid) const {
  // A study value below 1 means that the formula needs no study and can be made at once.
  return Catalogue().GetStudy(formulaTid) < 1 || HasStudied(param, formulaTid);
}

bool FormulaBook::IsKeptOnEntities(const ComputeUnitParam& param) const {
  // Where the property is stored is told by its group's row, so two lookups are needed.
  const Tid group = RequireRow<DynamicPropertyTable>(param.DynamicPropertyId(studiedList)).groupId;
  return RequireRow<DynamicPropertyGroupTable>(group).target == DynamicPropertyGroupTable::StorageTarget::Entity;
}

bool AreConditionsMet(const std::vector<Tid>& taskTids) {
  return taskTids.empty() || TaskManager::Instance()->IsCompleteOrOver(taskTids);
}

bool AttemptStudy(ComputeUnitParam& param, Tid failTimes, float probability) {
  // A probability of 1 or more succeeds without a draw. Otherwise a draw above it fails: with
  // 0.25, a draw of 0.25 succeeds and 0.3 fails.
  if (probability < 1 && probability < DrawForStudy()) {
    param.SetDynamicProperty(failTimes, ValueOf(param.GetDynamicProperty<Int64>(failTimes)) + 1);
    return false;
  }
  // Success wipes the failures, so the next study counts from none.
  param.DeleteDynamicProperty(failTimes);
  return true;
}

}  // namespace tarnwick
