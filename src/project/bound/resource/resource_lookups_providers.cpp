// One thing about one resource: what a bag slot shows, the live stack of a uid, whether a container holds it, a
// property's maximum, an equipment's fight attributes and stars.
#include "base/math/numbers.h"
#include "binding/base/data_binding.h"
#include "binding/base/source_type.h"
#include "orvanta/resource/resource_manager.h"
#include "project/bound/resource/bag_item.h"
#include "rules/fight/attribute_set.h"
#include "rules/structure/resource_utility.h"
#include "rules/table/fight.schema.h"
#include "rules/table/resource.schema.h"
#include "tarnwick/table/logic_code.schema.h"

namespace project {

void DPBagItemResourceUid::SetUid(int64_t uid) {
  m_ResUid = uid;
  if (const Ptr<Int64> value = As<Int64>(Value())) value->SetValue(uid);
}

void DPBagItemResourceUid::SetIndex(int32_t index) {
  if (m_Index == index) return;
  m_Index = index;
  OnIndexChanged(index);
}

DESCRIBE(DPBagItemResourceUid, "Project.Tarnwick.DataProvider").Menu(" 数据提供器/背包-物品资源唯一编号");

/// The index of a bag slot; -1 without one.
class DPBagItemIndex : public DataProviderOf<Int64> {
  REFLECTED(DPBagItemIndex);

  Weak<DPBagItemResourceUid> component;

  Ref<Object> Initialize() override {
    if (!component) return Int64::New(-1);
    Listen(component->OnIndexChanged, [this](int32_t index) { Publish(index); });
    return Int64::New(component->Index());
  }
};
DESCRIBE(DPBagItemIndex, "Project.Tarnwick.DataProvider")
    .Menu(" 数据提供器/背包-物品索引")
    .Field(FIELD(component), "背包物品");

/// The live stack of a uid in a container or the containers below it; none while it is not there. Only the
/// container's own list is watched.
class DPResourceByUidAndContainer : public DataProviderOf<Resource> {
  REFLECTED(DPResourceByUidAndContainer);

  Input<Int64> dpResourceUid;
  int64_t containerTid = 0;

  Ref<Object> Initialize() override {
    const Ptr<ResourceManager> resources = ResourceManager::Instance();
    const Ref<ResourceContainer> container = FindResourceContainer(containerTid);
    if (!container) return nullptr;
    RegisterCollectionEvent(container->Resources());
    Watch(dpResourceUid);
    return resources->GetResourceFromContainer(*dpResourceUid, containerTid);
  }
  void OnValueChange() override { ReDoInitialize(); }
  void OnEachItemAdd(const ItemEvent& item) override {
    if (!CurrentValue() && item.Element<Resource>()->Uid() == *dpResourceUid) ReDoInitialize();
  }
  // The stack may be blank by now: it is known by identity.
  void OnEachItemDeleted(const ItemEvent& item) override {
    if (Same(item.value.ObjectValue(), CurrentValue())) ReDoInitialize();
  }
};
DESCRIBE(DPResourceByUidAndContainer, "Project.Tarnwick.DataProvider")
    .Menu(" 数据提供器/资源-容器中的资源[唯一编号]")
    .Relied(FIELD(dpResourceUid), "资源唯一编号数据提供器")
    .Field(FIELD(containerTid), "资源容器", ResourceContainerTidAttribute{}, RowOf{"ResourceContainerTable"});

/// Whether a container's own list holds the stack of a uid; none without the container.
class DPResourceContainerCheck : public DataProviderOf<Boolean> {
  REFLECTED(DPResourceContainerCheck);

  Input<Int64> dataProvider;
  int64_t resContainerTid = 0;
  Weak<ResourceContainer> m_Container;

  Ref<Object> Initialize() override {
    m_Container = FindResourceContainer(resContainerTid);
    if (!m_Container) return nullptr;
    Watch(dataProvider);
    RegisterCollectionEvent(m_Container->Resources());
    RegisterChangeEvent(m_Container->Resources());
    return Boolean::New(Holds(*dataProvider));
  }
  // The stack of the uid coming or going sets the value; every other stack is heard only through the list's change,
  // which follows each edit and looks again. A new uid is looked for as its change carries it.
  void OnEachItemAdd(const ItemEvent& item) override {
    if (IsOfUid(item)) Publish(true);
  }
  void OnEachItemDeleted(const ItemEvent& item) override {
    if (IsOfUid(item)) Publish(false);
  }
  void OnEachValueChange(const ValueChange& change) override {
    const bool ofUid = Same(change.obj, dataProvider.Value()) && change.value.Is<int64_t>();
    Publish(Holds(ofUid ? change.value.int64Value() : *dataProvider));
  }

  bool IsOfUid(const ItemEvent& item) const {
    const Ptr<Resource> stack = As<Resource>(item.value.ObjectValue());
    return stack && stack->Uid() == *dataProvider;
  }

  bool Holds(Uid uid) const {
    return m_Container && std::ranges::any_of(*m_Container->Resources(),
                                              [&](const Ref<Resource>& stack) { return stack->Uid() == uid; });
  }
};
DESCRIBE(DPResourceContainerCheck, "Project.Tarnwick.DataProvider")
    .Menu(" 数据提供器/资源-是否在容器中")
    .Relied(FIELD(dataProvider), "资源唯一编号数据提供器")
    .Field(FIELD(resContainerTid), "资源容器", ResourceContainerTidAttribute{});

/// The tid of a stack, or the number itself; none for anything else.
static std::optional<Tid> TidOf(Ptr<Object> value) {
  if (const Ptr<Resource> stack = As<Resource>(value)) return stack->Tid();
  if (const Ptr<Int64> tid = As<Int64>(value)) return tid->Value();
  return std::nullopt;
}

/// The largest value that a resource's property may take.
class DPResourceExtraMaximum : public DataProviderOf<Int64> {
  REFLECTED(DPResourceExtraMaximum);

  Input<Object> dataProvider;
  int64_t extraTid = 0;

  Ref<Object> Initialize() override {
    Watch(dataProvider);
    const std::optional<Tid> tid = TidOf(dataProvider.Value());
    return tid ? Int64::New(rules::ResourceUtility::GetPropertyMaxValue(*tid, extraTid)) : nullptr;
  }
  void OnValueChange() override {
    const std::optional<Tid> tid = TidOf(dataProvider.Value());
    Publish(tid ? rules::ResourceUtility::GetPropertyMaxValue(*tid, extraTid) : 0);
  }
};
DESCRIBE(DPResourceExtraMaximum, "Project.Tarnwick.DataProvider")
    .Menu(" 数据提供器/资源-扩展属性最大值")
    .Relied(FIELD(dataProvider), "资源数据提供器")
    .Field(FIELD(extraTid), "资源扩展数据", ResourceExtraTidAttribute{});

/// The fight attributes of an equipment, by attribute type; a later entry of a type wins.
class DPResourceFightAttribute : public WithSourceType<DataProviderOf<Dictionary<int64_t, Int64>>, Resource, Int64> {
  REFLECTED(DPResourceFightAttribute);

 private:
  Input<Object> dataProvider;

  Ref<Object> Initialize() override {
    auto attributes = Dictionary<int64_t, Int64>::New();
    const auto set = UtensilAttributeSet(TidOf(dataProvider.Value()).value_or(0));
    if (!set) return attributes;
    for (const auto [id, value] : AttributeEntries(*set)) {
      if (const Ref<Int64> earlier = attributes->GetItem(id)) {
        earlier->SetValue(value);
      } else {
        attributes->SetItem(id, Int64::New(value));
      }
    }
    return attributes;
  }
  void Dispose() override { DataProvider::RecycleElements(Result()); }
};
DESCRIBE(DPResourceFightAttribute, "Project.Tarnwick.DataProvider")
    .Menu(" 数据提供器/资源-战斗属性")
    .Relied(FIELD(dataProvider), "资源数据提供器");

/// An equipment's stars, from its attack and critical ratios and what is left of its durability; at least 1 while it
/// has durability, and 0 without. Reckoned from the stack as it is when built; a later change of the stack is not
/// heard.
class DPResourceStar : public WithSourceType<DataProviderOf<Int64>, Resource> {
  REFLECTED(DPResourceStar);

 private:
  Input<Resource> dataProvider;

  Ref<Object> Initialize() override { return Int64::New(Stars()); }
  int64_t Stars() const {
    const auto rules = ResourceManager::ExternalAction();
    if (!rules) return 0;
    const Ptr<Resource> stack = dataProvider.Value();
    const auto set = UtensilAttributeSet(stack->Tid());
    if (!set) return 0;
    double attack = 0, critical = 0;
    for (const int64_t type : {FightAttributeTypeCode::ATTACK, FightAttributeTypeCode::CRITICAL}) {
      const std::optional<int64_t> value = AttributeValue(*set, type);
      if (!value) continue;
      const auto typeRow = FightAttributeTypeTable::Get(type);
      if (!typeRow || typeRow->base_value == 0)
        return Unreckonable(Format("the attribute type {0} has a base value of 0", type));
      const double ratio = static_cast<double>(*value) / static_cast<double>(typeRow->base_value);
      (type == FightAttributeTypeCode::ATTACK ? attack : critical) = ratio;
    }
    for (const auto& [id, fallback] : rules->GetResourceExtraDefault(stack->Tid())) {
      if (id != ResourcePropertyCode::DURABILITY) continue;
      const Ptr<Int64> current = As<Int64>(stack->GetExtra(ResourcePropertyCode::DURABILITY));
      const int64_t full = Cast<Int64>(fallback)->Value();
      if (full == 0) return Unreckonable("its default durability is 0");
      const double durability = static_cast<double>(current ? current->Value() : 0) / static_cast<double>(full);
      return std::max<int64_t>(ToInt64(std::ceil(attack * (1 - attack + 2 * critical) * durability)), 1);
    }
    return 0;
  }
  int64_t Unreckonable(std::string_view why) const {
    Log::Error("The stars of the resource {0} cannot be reckoned: {1} ({2})", dataProvider->Tid(), why,
               DataLogic::GetPath(this));
    return 0;
  }
};
DESCRIBE(DPResourceStar, "Project.Tarnwick.DataProvider")
    .Menu(" 数据提供器/资源-星级")
    .Relied(FIELD(dataProvider), "资源数据提供器");

}  // namespace project
