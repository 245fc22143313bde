// Providers of the formulas that an entity offers: those that need no research, and those that have had it.
#include "binding/base/data_provider_of.h"
#include "binding/provider/entity/entity_provider.h"
#include "orvanta/task/task_manager.h"
#include "tarnwick/external_action/formula_catalogues.h"
#include "tarnwick/runtime/tarnwick_manager.h"
#include "tarnwick/table/logic.schema.h"

namespace binding {

/// In the catalogue's order; what is researched later goes to the end.
class FormulaList : public DataProviderOf<List<Int64>> {
  REFLECTED(FormulaList);

  EntityInput dataProvider;
  /// The list of researched formulas.
  Tid propertyTid = 0;

  virtual IFormulaCatalogue* Catalogue() const = 0;
  virtual bool BelongsTo(Tid formulaTid, Tid entityTid) const = 0;
  virtual bool NeedsConditions() const = 0;

  Ref<Object> Initialize() override {
    if (!TarnwickManager::Instance()) return nullptr;
    // The map even while the list is there: a run that replaces the list or deletes it would leave this one reading
    // a list that is no longer the entity's.
    RegisterCollectionEvent(Properties());
    RegisterCollectionEvent(Researched());
    m_FormulaOf.Clear();
    if (const Ref<List<Int64>> researched = Researched()) {
      for (const Ref<Int64>& element : researched) m_FormulaOf.Set(element, ValueOf(element));
    }
    std::vector<Tid> formulas;
    if (Catalogue()) formulas = Catalogue()->GetFormulaTidesByEntity(dataProvider->Tid());
    std::erase_if(formulas, [this](Tid formulaTid) { return !IsAvailable(formulaTid); });
    return List<Int64>::New(formulas);
  }

  void Dispose() override { RecycleElements(Result()); }

  void OnEachItemAdd(const ItemEvent& item) override {
    if (Is<PropertyMap>(item.obj)) return OnPropertyReplaced(item.key.int64Value());
    const Tid formulaTid = item.Element<Int64>()->Value();
    m_FormulaOf.Set(item.Element(), formulaTid);
    if (!Catalogue() || Result()->GetItemIndexByValue(formulaTid) >= 0) return;
    if (BelongsTo(formulaTid, dataProvider->Tid()) && IsAvailable(formulaTid))
      Result()->AddItem(Int64::New(formulaTid));
  }

  void OnEachItemDeleted(const ItemEvent& item) override {
    if (Is<PropertyMap>(item.obj)) return OnPropertyReplaced(item.key.int64Value());
    Recycle(Result()->DelItem(Result()->GetItemIndexByValue(m_FormulaOf.GetOr(item.Element()))));
    m_FormulaOf.Remove(item.Element());
  }

  void OnPropertyReplaced(Tid tid) {
    if (tid == propertyTid) ReDoInitialize();
  }

  bool IsAvailable(Tid formulaTid) const {
    const Ref<List<Int64>> researched = Researched();
    const bool known =
        Catalogue()->GetStudy(formulaTid) < 1 || (researched && researched->GetItemIndexByValue(formulaTid) >= 0);
    if (!known || !NeedsConditions()) return known;
    const std::vector<Tid> conditions = Catalogue()->GetConditions(formulaTid);
    return conditions.empty() || TaskManager::Instance()->IsCompleteOrOver(conditions);
  }

  /// Where the property is stored; a property that the tables do not know counts as global.
  Ref<PropertyMap> Properties() const {
    const RowPtr<DynamicPropertyTable> property = DynamicPropertyTable::Get(propertyTid);
    const auto group =
        property ? DynamicPropertyGroupTable::Get(property->groupId) : RowPtr<DynamicPropertyGroupTable>();
    const bool onEntity = group && group->target == DynamicPropertyGroupTable::StorageTarget::Entity;
    return onEntity ? dataProvider->DynamicPropertyMap() : TarnwickManager::Instance()->GetDynamicProperties();
  }

  Ref<List<Int64>> Researched() const { return Cast<List<Int64>>(Properties()->GetItem(propertyTid)); }

  /// For the researched list's elements: one that has left may be recycled before its event is heard.
  OrderedMap<Ref<Object>, Tid> m_FormulaOf;
};
DESCRIBE(FormulaList, "Tarnwick.DataProvider.ResourceComposeStatic")
    .Relied(FIELD(dataProvider))
    .Field(FIELD(propertyTid));

namespace {

bool IsOfferedBy(IResourceComposeStatic& catalogue, Tid formulaTid, Tid entityTid) {
  return catalogue.GetEntity(formulaTid) == entityTid;
}

bool IsOfferedBy(IResourceConversion& catalogue, Tid formulaTid, Tid entityTid) {
  return std::ranges::count(catalogue.GetEntities(formulaTid), entityTid) != 0;
}

template <class Host, bool byCondition>
class FormulaListOf : public FormulaList {
  REFLECTED(FormulaListOf);

  IFormulaCatalogue* Catalogue() const override { return GetExternalAction<Host>(); }
  bool BelongsTo(Tid formulaTid, Tid entityTid) const override {
    return IsOfferedBy(*GetExternalAction<Host>(), formulaTid, entityTid);
  }
  bool NeedsConditions() const override { return byCondition; }
};

}  // namespace

ON_LOAD(FormulaLists) {
  const std::string space = "Tarnwick.DataProvider.ResourceComposeStatic.";
  DescribeAs<FormulaListOf<IResourceComposeStatic, false>>(space + "DPResourceComposeStaticAllFormulas");
  DescribeAs<FormulaListOf<IResourceComposeStatic, true>>(space + "DPResourceComposeStaticFormulasByCondition");
  DescribeAs<FormulaListOf<IResourceConversion, false>>(space + "DPResourceConversionAllFormulas");
  DescribeAs<FormulaListOf<IResourceConversion, true>>(space + "DPResourceConversionFormulasByCondition");
}

}  // namespace binding
