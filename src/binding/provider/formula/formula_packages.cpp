// Providers of what one formula takes, gives and costs to research: as a package's tid, or as its contents.
#include "binding/provider/resource/display_resources.h"
#include "tarnwick/external_action/formula_catalogues.h"

namespace binding {

/// What chooses among a formula's inputs: nothing, the entity, or how often the formula has been made.
enum class LimitType : int32_t { None, IndexOrMainDynamicProperty, Count };
DESCRIBE_ENUM(LimitType, "Tarnwick.DataProvider.ResourceComposeStatic", None, IndexOrMainDynamicProperty, Count);

/// The counterpart of PackageContents that gives the tid itself.
class PackageTid : public ComputedProvider<Int64> {
  REFLECTED(PackageTid);

  // A 0 is published like any other tid. The packages below return it while their catalogue cannot
  // be had.
  virtual Tid Package() = 0;
  int64_t Compute() override { return Package(); }
};

class DPResourceComposeStaticTarget : public CreatedResource {
  REFLECTED(DPResourceComposeStaticTarget);

  Input<Int64> dataProvider;

  // Computes from the formula's tid in `dataProvider`. Without a catalogue there is no resource at
  // all, rather than an empty one.
  Ref<Resource> Create() override {
    IResourceComposeStatic* catalogue = GetExternalAction<IResourceComposeStatic>();
    return catalogue ? FirstStack(catalogue->GetResource(*dataProvider), 1) : nullptr;
  }
};
DESCRIBE(DPResourceComposeStaticTarget, "Tarnwick.DataProvider.ResourceComposeStatic").Relied(FIELD(dataProvider));

namespace {

/// A package that depends on the formula alone.
template <class Base, class Host, auto packageOf>
class FixedPackage : public Base {
  REFLECTED(FixedPackage);

  static void Describe(DescriptionOf<Self> type) { type.Relied(FIELD(dataProvider)); }

  // `packageOf` is a member pointer fixed at compile time. For Conversion with kOutput and a
  // formula tid of 7, the call amounts to catalogue->GetOutput(7).
  Tid Package() override {
    Host* catalogue = GetExternalAction<Host>();
    return catalogue ? (catalogue->*packageOf)(*dataProvider) : 0;
  }

  Input<Int64> dataProvider;
};

/// Knows which of a formula's inputs applies. While the provider that `limitType` needs has no value, the first does.
template <class Base>
class InputChooser : public Base {
  REFLECTED(InputChooser);

 protected:
  // The formula is a parameter and is not read from `dataProvider`, because in ConversionByTid
  // that input holds a resource's tid and the formulas come from a loop.
  Tid InputOf(IFormulaCatalogue& catalogue, Tid formulaTid) {
    switch (limitType) {
      case LimitType::None:
        return catalogue.GetInput(formulaTid);
      case LimitType::IndexOrMainDynamicProperty:
        if (!entityDataProvider.Value()) return catalogue.GetInput(formulaTid);
        return catalogue.GetInputByEntity(entityDataProvider.Value(), formulaTid);
      case LimitType::Count:
        if (!countMapDataProvider.Value()) return catalogue.GetInput(formulaTid);
        // The count goes first and the formula second. If the map holds 3 under formula 7, this
        // asks GetInputByCount(3, 7).
        return catalogue.GetInputByCount(TimesMade(formulaTid), formulaTid);
    }
    // Every enumerator returns above, so only a number outside the enum gets here. A new
    // enumerator needs its own case, or it ends in this error.
    throw Error(Format("limitType {0} is out of range", static_cast<int32_t>(limitType)));
  }

  // What it holds depends on the subclass: a formula's tid in InputPackage, a resource's tid in
  // ConversionByTid, a resource's uid in ConversionByUid.
  Input<Int64> dataProvider;
  Input<Entity> entityDataProvider;

 private:
  // Only `dataProvider` is declared as relied on. The other two are plain fields, since InputOf
  // has an answer without them.
  static void Describe(DescriptionOf<Self> type) {
    type.Field(FIELD(limitType))
        .Field(FIELD(entityDataProvider))
        .Field(FIELD(countMapDataProvider))
        .Relied(FIELD(dataProvider));
  }

  // Whatever the limit, every count is heard, and each entry that the map gains or loses computes again on its own.
  void Subscribe() override {
    this->Follow(entityDataProvider);
    this->Follow(countMapDataProvider);
    if (const Ptr<Dictionary<int64_t, Int64>> counts = countMapDataProvider.Value()) {
      this->RegisterCollectionEvent(counts);
      // This covers the entries that are there now, and OnEachItemAdd those that come later.
      // Without it, a count that changes in place would go unheard, as the map itself gains and
      // loses nothing.
      for (const auto& [formula, count] : *counts) this->RegisterChangeEvent(Ptr<Int64>(count));
    }
  }
  // Both stay empty because the handlers for single entries below already compute again.
  void OnItemAdd() override {}
  void OnItemDeleted() override {}
  void OnEachItemAdd(const ItemEvent& item) override {
    // The entry's key is not compared with the formula, so a count for another formula computes
    // again too.
    Base::OnValueChange();
    this->RegisterChangeEvent(item.Element<Int64>());
  }
  void OnEachItemDeleted(const ItemEvent& item) override {
    Base::OnValueChange();
    // Undoes the registration from Subscribe or OnEachItemAdd, so that an entry outside the map no
    // longer causes a computation.
    this->UnRegisterChangeEvent(item.Element<Int64>());
  }

  // Call it only while the map provider has a value. InputOf checks that first, and nothing is
  // checked here.
  int32_t TimesMade(Tid formulaTid) {
    return static_cast<int32_t>(ValueOf(countMapDataProvider.Value()->GetItem(formulaTid)));
  }

  LimitType limitType = LimitType::None;
  /// By formula tid.
  Input<Dictionary<int64_t, Int64>> countMapDataProvider;
};

// Joins two independent choices: Host says which catalogue is asked, and Base what becomes of the
// tid that Package returns.
template <class Base, class Host>
class InputPackage : public InputChooser<Base> {
  REFLECTED(InputPackage);

  Tid Package() override {
    Host* catalogue = GetExternalAction<Host>();
    // The base depends on a template parameter, so its members are found only through `this->`.
    return catalogue ? this->InputOf(*catalogue, *this->dataProvider) : 0;
  }
};

/// The entity's first conversion that takes the resource, or 0.
class ConversionByTid : public InputChooser<ComputedProvider<Int64>> {
  REFLECTED(ConversionByTid);

  // The entity is optional in InputOf but required here, since the search dereferences it to get
  // its formulas.
  void GetDataProviderRelied(ProviderList& list) override { list.push_back(entityDataProvider); }

  int64_t Compute() override { return GetFormulaByResourceTid(*dataProvider); }

 protected:
  Tid GetFormulaByResourceTid(Tid resourceTid) {
    IResourceConversion* catalogue = GetExternalAction<IResourceConversion>();
    if (!catalogue) return 0;
    // The catalogue's order decides between several matches. If formulas 11 and 12 both take the
    // resource, the result is 11.
    for (Tid formulaTid : catalogue->GetFormulaTidesByEntity(entityDataProvider->Tid())) {
      // The package searched is the one that `limitType` selects for this formula. With Count, a
      // resource can therefore match at one count and not at another.
      const CountMap input = ResourceManager::Instance()->ParsePackageResourceCount(InputOf(*catalogue, formulaTid));
      if (input.Contains(resourceTid)) return formulaTid;
    }
    return 0;
  }
};

/// The same for the resource of that uid; 0 while there is none.
class ConversionByUid : public ConversionByTid {
  REFLECTED(ConversionByUid);

  // Here `dataProvider` holds a uid. It is turned into the tid of its resource, and the search by
  // tid does the rest.
  int64_t Compute() override { return GetFormulaByResourceUid(*dataProvider); }

  Tid GetFormulaByResourceUid(Uid resourceUid) {
    const Ref<Resource> stack = ResourceManager::Instance()->GetResource(resourceUid);
    return stack ? GetFormulaByResourceTid(stack->Tid()) : 0;
  }
};

}  // namespace

ON_LOAD(FormulaPackages) {
  using Static = IResourceComposeStatic;
  using Conversion = IResourceConversion;
  // Points into the interface that both catalogues share, so one constant serves Static and
  // Conversion alike.
  constexpr auto kStudy = &IFormulaCatalogue::GetStudy;
  constexpr auto kOutput = &Conversion::GetOutput;
  const std::string space = "Tarnwick.DataProvider.ResourceComposeStatic.";

  // A name that ends in `Package` goes with PackageTid and gives the tid; its counterpart without
  // that ending gives the contents. Keep the pairs in step when adding one.
  DescribeAs<InputPackage<MergedPackageContents, Static>>(space + "DPResourceComposeStaticInput");
  DescribeAs<InputPackage<PackageTid, Static>>(space + "DPResourceComposeStaticInputPackage");
  DescribeAs<FixedPackage<PackageContents, Static, kStudy>>(space + "DPResourceComposeStaticStudyInput");
  DescribeAs<FixedPackage<PackageTid, Static, kStudy>>(space + "DPResourceComposeStaticStudyInputPackage");

  DescribeAs<InputPackage<MergedPackageContents, Conversion>>(space + "DPResourceConversionInput");
  DescribeAs<InputPackage<PackageTid, Conversion>>(space + "DPResourceConversionInputPackage");
  DescribeAs<FixedPackage<PackageContents, Conversion, kStudy>>(space + "DPResourceConversionStudyInput");
  DescribeAs<FixedPackage<PackageTid, Conversion, kStudy>>(space + "DPResourceConversionStudyInputPackage");
  DescribeAs<FixedPackage<PackageContents, Conversion, kOutput>>(space + "DPResourceConversionOutput");
  DescribeAs<FixedPackage<PackageTid, Conversion, kOutput>>(space + "DPResourceConversionOutputPackage");
  // These two go the other way, from a resource to a formula, and give the formula's tid.
  DescribeAs<ConversionByTid>(space + "DPResourceConversionFormulaByResourceTid");
  DescribeAs<ConversionByUid>(space + "DPResourceConversionFormulaByResourceUid");
}

}  // namespace binding
