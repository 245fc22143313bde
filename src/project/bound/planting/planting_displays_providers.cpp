// Small providers of the farming screens: a seed's giant-crop odds and yield, the stone seeds in the backpack, and
// the blink of a field about to be planted.
#include "base/system/clock.h"
#include "binding/base/data_provider_of.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "rules/logic/buffs.schema.h"
#include "rules/table/container.schema.h"
#include "rules/table/planting.schema.h"
#include "rules/table/resource.schema.h"
#include "tarnwick/external_action/host_interfaces.h"
#include "tarnwick/table/logic_code.schema.h"

namespace project {

/// A seed's chance, from 0 to 1, of growing into a giant crop, from the seed's own buffs.
class DPSeedGigantismProbability : public DataProviderOf<Double> {
  REFLECTED(DPSeedGigantismProbability);

 public:
  /// Optional: without it the value stays 0.
  Input<Int64> dpSeedTid;

  /// The input with the buffs of that type among these applied, as the seed's row states them.
  static double CalcBuffEffectValue(std::span<const int64_t> buffList, int64_t buffType, double input) {
    IBuff* catalogue = GetExternalAction<IBuff>();
    double result = input;
    if (!catalogue) return result;
    for (const int64_t tid : buffList) {
      if (catalogue->GetBuffType(tid) != buffType) continue;
      int64_t perMillion = 0;
      double fixed = 0;
      HandleStyle(*catalogue, tid, perMillion, fixed);
      result += fixed + static_cast<double>(perMillion) * input / 1'000'000;
    }
    return result;
  }
  static void HandleStyle(IBuff& catalogue, Tid tid, int64_t& perMillion, double& fixed) {
    const double value = catalogue.GetBuffValue(tid);
    const IBuff::BuffDecimal decimal = catalogue.GetBuffDecimal(tid);
    switch (catalogue.GetBuffStyle(tid)) {
      case IBuff::BuffStyle::PerMillion:
        return void(perMillion += HandleDecimal(value, decimal));
      case IBuff::BuffStyle::PerTenThousand:
        return void(perMillion += HandleDecimal(value, decimal) * 100);
      case IBuff::BuffStyle::PerHundred:
        return void(perMillion += HandleDecimal(value, decimal) * 10'000);
      case IBuff::BuffStyle::FixedInt:
        return void(fixed += static_cast<double>(HandleDecimal(value, decimal)));
      case IBuff::BuffStyle::FixedFloat:
        return void(fixed += value);
    }
    throw std::out_of_range(Format("Buff [{0}] has style {1}, which is none of the five", tid,
                                   static_cast<int32_t>(catalogue.GetBuffStyle(tid))));
  }
  /// The magnitude is made whole, and the sign kept: -2.2 goes up to -3.
  static int64_t HandleDecimal(double value, IBuff::BuffDecimal decimal) {
    const double magnitude = std::abs(value);
    const double whole = decimal == IBuff::BuffDecimal::Ceil    ? std::ceil(magnitude)
                         : decimal == IBuff::BuffDecimal::Floor ? std::floor(magnitude)
                                                                : RoundHalfEven(magnitude);
    return ToInt64(value < 0 ? -whole : whole);
  }

 protected:
  virtual double Compute(const SeedInfoTable& seed) {
    const double chance = CalcBuffEffectValue(seed.buff, logic::BuffTypeCode::PLANTING_GIGANTISM_PROBABILITY, 1) - 1;
    return std::clamp(chance, 0.0, 1.0);
  }

 private:
  Ref<Object> Initialize() override {
    Follow(dpSeedTid.Provider());
    Ref<Double> value = Double::New(0);
    if (dpSeedTid.Value()) {
      Watch(dpSeedTid);
      value->SetValue(Recompute());
    }
    return value;
  }
  void OnValueChange() override { Publish(Recompute()); }
  // The seed's provider starting afresh gives a new value to read and watch; this one keeps its own. Midway through,
  // while the seed's provider has no value, there is nothing to read.
  void OnFollowedChange() override {
    if (!dpSeedTid.Value()) return;
    Watch(dpSeedTid);
    Publish(Recompute());
  }
  double Recompute() {
    const RowPtr<SeedInfoTable> seed = SeedInfoTable::Get(*dpSeedTid);
    return seed ? Compute(*seed) : 0;
  }
};

DESCRIBE(DPSeedGigantismProbability, "Project.Tarnwick.DataProvider").Field(FIELD(dpSeedTid));

/// The extra yield of a giant crop of the seed, as a fraction: 0.5 is half as much again.
class DPSeedGigantismYieldIncrease : public DPSeedGigantismProbability {
  REFLECTED(DPSeedGigantismYieldIncrease);

  double Compute(const SeedInfoTable& seed) override {
    return CalcBuffEffectValue(seed.buff, tarnwick::table::BuffTypeCode::RESOURCE_OUTPUT, 1) - 1;
  }
};

DESCRIBE(DPSeedGigantismYieldIncrease, "Project.Tarnwick.DataProvider");

/// The stone seeds in the backpack, in its order, as they come and go.
class DPPlantingSeedListForStone : public DataProviderOf<List<Resource>> {
  REFLECTED(DPPlantingSeedListForStone);

  Ref<Object> Initialize() override {
    Listen(TaskHandleAutoComplete::ResourceAddEvent, &Self::OnResourceAdd);
    Listen(TaskHandleAutoComplete::ResourceDeleteEvent, &Self::OnResourceDelete);
    if (!ResourceManager::ExternalAction()) return nullptr;
    Ref<List<Resource>> value = List<Resource>::New();
    const Ref<ResourceContainer> backpack = FindResourceContainer(ResourceContainerCode::BACKPACK);
    if (backpack) {
      for (const Ref<Resource>& stack : backpack->Resources()) {
        if (IsStoneSeed(stack)) value->AddItem(stack);
      }
    }
    return value;
  }

  static bool IsStoneSeed(Ptr<const Resource> stack) {
    const auto action = ResourceManager::ExternalAction();
    return action && stack && action->IsResourceType(stack->Tid(), ResourceTypeCode::SEED_STONE);
  }
  void OnResourceAdd(Tid container, Ptr<Resource> stack) {
    if (container == ResourceContainerCode::BACKPACK && IsStoneSeed(stack) && Result()) Result()->AddItem(stack);
  }
  void OnResourceDelete(Tid container, Ptr<Resource> stack) {
    const Ptr<List<Resource>> list = Result();
    if (container != ResourceContainerCode::BACKPACK || !IsStoneSeed(stack) || !list) return;
    for (int index = 0; index < list->Count(); ++index) {
      if (list->GetItem(index)->Equals(Any(Ref<Resource>(stack)))) return void(list->DelItem(index));
    }
  }
};

DESCRIBE(DPPlantingSeedListForStone, "Project.Tarnwick.DataProvider");

/// A colour that swings smoothly between two, a second each way, to tint the preview of a field about to be planted.
class DPPlantingPreviewColor : public DataProviderOf<Color> {
  REFLECTED(DPPlantingPreviewColor);

 public:
  /// Of one swing, in ms.
  static constexpr int64_t duration = 1000;

  Rgba colorStart{1, 1, 1, 0.3F};
  Rgba colorEnd{1, 1, 1, 0.6F};

 private:
  Ref<Object> Initialize() override {
    Ref<Color> value = Color::New(colorStart);
    m_From = colorStart;
    m_To = colorEnd;
    m_Start = Clock::Milliseconds();
    StartTimer(0, 25, 0, &Self::OnStep, "DPPlantingPreviewColor");
    return value;
  }
  void OnStep() {
    const Ptr<Color> value = Result();
    if (!value) return;
    const float t = std::clamp(static_cast<float>(Clock::Milliseconds() - m_Start) / duration, 0.F, 1.F);
    value->SetValue(Lerp(m_From, m_To, t * t * (3 - 2 * t)));
    if (t < 1) return;
    // The swing is over: turn back.
    m_From = value->Value();
    m_To = Near(value->Value(), colorEnd) ? colorStart : colorEnd;
    m_Start += duration;
  }
  static bool Near(Rgba a, Rgba b) {
    const float distance =
        (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b) + (a.a - b.a) * (a.a - b.a);
    return distance < 1e-10F;
  }

  Rgba m_From, m_To;
  int64_t m_Start = 0;
};

DESCRIBE(DPPlantingPreviewColor, "Project.Tarnwick.DataProvider").Field(FIELD(colorStart)).Field(FIELD(colorEnd));

/// Retired: it never has a value, so whatever relies on it waits.
class DPPlantingWindEnergy : public DataProviderOf<Double> {
  REFLECTED(DPPlantingWindEnergy);

  Ref<Object> Initialize() override { return nullptr; }
};

DESCRIBE(DPPlantingWindEnergy, "Project.Tarnwick.DataProvider");

}  // namespace project
