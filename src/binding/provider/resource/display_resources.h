// Resources that are made only to be shown, such as a price or a reward. They are in no container.
#pragma once

#include "binding/base/data_provider_of.h"
#include "binding/common.h"
#include "orvanta/resource/resource_manager.h"

namespace binding {

/// Provides one new stack, and another whenever a relied input changes.
class CreatedResource : public DataProviderOf<Resource> {
  REFLECTED(CreatedResource);

 protected:
  virtual Ref<Resource> Create() = 0;
  /// The first stack of that amount; none for tid 0, or for what cannot be made.
  static Ref<Resource> FirstStack(Tid resourceTid, int64_t count);

  void OnValueChange() override { ReDoInitialize(); }

 private:
  Ref<Object> Initialize() override;
};

class DPResourceFirstForResourcePackage : public CreatedResource {
  REFLECTED(DPResourceFirstForResourcePackage);

 public:
  /// Sorts resources by the kind of their home container.
  enum class ResourceType : int32_t { All, Resource, Currency };

  Input<Int64> dataProvider;
  ResourceType resourceType = ResourceType::All;

 private:
  Ref<Resource> Create() override;
};

using ResourceFilter = DPResourceFirstForResourcePackage::ResourceType;
/// What an editor shows for each ResourceFilter, in its order.
inline constexpr std::string_view kResourceFilterLabels[] = {"资源和货币", "仅资源", "仅货币"};

/// Without the game's rules, only All admits anything.
bool Admits(ResourceFilter filter, Tid resourceTid);

/// New stacks for what the packages hold, boxes unopened. With `merge` there is one for each tid, whatever its limit.
ResourceArray StacksOfPackages(std::span<const Tid> packageTids, ResourceFilter filter, bool merge);

/// Lists the contents of the package that Package names, afresh at each computation.
class PackageContents : public ComputedProvider<List<Resource>> {
  REFLECTED(PackageContents);

 public:
  ResourceFilter resourceType = ResourceFilter::All;

 protected:
  virtual Tid Package() = 0;
  virtual bool Merges() const { return false; }

 private:
  ResourceArray Compute() override;
  void Dispose() override { RecycleElements(Result()); }
};

/// The same, with one entry for each tid unless it is told otherwise.
class MergedPackageContents : public PackageContents {
  REFLECTED(MergedPackageContents);

 public:
  bool ignoreSuperposition = true;

 private:
  bool Merges() const override { return ignoreSuperposition; }
};

}  // namespace binding
