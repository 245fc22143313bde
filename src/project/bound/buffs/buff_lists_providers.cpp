// An entity's buffs in force, filtered, each taken out at the first tick after its end. The buffs are the entity's own.
#include "binding/base/value_types.h"
#include "binding/provider/entity/entity_provider.h"
#include "orvanta/localization/localization_manager.h"
#include "orvanta/time/time.h"
#include "project/bound/buffs/buff_expiry.h"
#include "rules/table/buffs.schema.h"
#include "tarnwick/external_action/host_interfaces.h"

namespace project {

namespace {

/// Which of an entity's buffs a list keeps, besides being alive.
struct BuffListRule {
  const char* name;
  const char* menu;
  bool byCondition;
  /// The sign the catalogue value must have; 0 for any.
  int valueSign;
};

constexpr BuffListRule kBuffListRules[] = {
    {"DPBuffListByGroupAndEntity", " 数据提供器/Buff-Buff列表[Buff组][对象]", false, 0},
    {"DPBuffForAdditionByConditionAndEntity", " 数据提供器/Buff-所有的正加成Buff[Buff组][Buff条件][对象]", true, 1},
    {"DPBuffForSubtractionByConditionAndEntity", " 数据提供器/Buff-所有的负加成Buff[Buff组][Buff条件][对象]", true, -1},
};

/// The first of these equal to the buff, or else the very object.
int IndexOfBuff(const List<Buff>& list, Ptr<Buff> buff) {
  const int index = list.GetItemIndex(buff);
  return index >= 0 ? index : list.GetItemIndexWhere([&](const Ref<Buff>& held) { return Same(held, buff); });
}

/// Subscribes to the entity's buffs and itself, in that order; none when it has no buff list.
Ptr<List<Buff>> WatchBuffs(DataRendering& component, Ptr<Entity> entity) {
  const Ptr<List<Buff>> buffs = entity->BuffList();
  component.RegisterCollectionEvent(buffs);
  component.RegisterChangeEvent(entity);
  return buffs;
}

}  // namespace

/// The buffs of an entity that pass a rule of kBuffListRules. A rebuilt entity rebuilds the list.
class BuffListBase : public DataProviderOf<List<Buff>, BuffExpiryBase> {
  REFLECTED(BuffListBase);

 protected:
  virtual const BuffListRule& Rule() const = 0;

 private:
  Input<Entity, DPEntityBase> entity;
  int64_t buffGroup = 0;
  int64_t buffCondition = 0;

  Ref<Object> Initialize() override {
    const Ptr<List<Buff>> buffs = WatchBuffs(*this, entity.Value());
    Ref<List<Buff>> list = List<Buff>::New();
    if (!buffs) return list;
    const int64_t now = Time::NowMillisecond();
    for (const Ref<Buff>& buff : *buffs) {
      if (Passes(*buff, now)) list->AddItem(buff);
    }
    ArmFor(*list, now);
    return list;
  }
  void OnValueChange() override { ReDoInitialize(); }

  void OnEachItemAdd(const ItemEvent& item) override {
    const Ref<Buff> buff = item.Element<Buff>();
    if (!Passes(*buff, Time::NowMillisecond())) return;
    Result()->AddItem(buff);
    ArmFor(*Result(), Time::NowMillisecond());
  }
  void OnEachItemDeleted(const ItemEvent& item) override {
    const int index = IndexOfBuff(*Result(), item.Element<Buff>());
    if (index < 0) return;
    Result()->DelItem(index);
    ArmFor(*Result(), Time::NowMillisecond());
  }
  void OnTimer() override {
    const Ptr<List<Buff>> list = Result();
    if (!list) return;
    const int64_t now = Time::NowMillisecond();
    NextBuffExpiry next;
    DropEnded(*list, now, next);
    Arm(next.Next(), now);
  }

  bool Passes(const Buff& buff, int64_t now) const {
    IBuff* catalogue = GetExternalAction<IBuff>();
    if (!catalogue) return false;
    const Tid tid = buff.Tid()->Value();
    const BuffListRule& rule = Rule();
    if (rule.byCondition && catalogue->GetBuffCondition(tid) != buffCondition) return false;
    if (catalogue->GetBuffGroup(tid) != buffGroup) return false;
    if (rule.valueSign != 0) {
      const double value = catalogue->GetBuffValue(tid);
      if (rule.valueSign > 0 ? !(value > 0) : !(value < 0)) return false;
    }
    return Alive(buff, now);
  }
};
DESCRIBE(BuffListBase, "Project.Tarnwick.DataProvider")
    .Relied(FIELD(entity), "对象信息数据提供器")
    .Field(FIELD(buffGroup), "Buff组", ExcelTidAttribute{"Buff组表"})
    .Field(FIELD(buffCondition), "Buff条件", ExcelTidAttribute{"Buff条件表"});

template <size_t kRule>
class BuffListOf : public BuffListBase {
  REFLECTED(BuffListOf);

  const BuffListRule& Rule() const override { return kBuffListRules[kRule]; }
};

/// An entity's buffs in force, grouped by the text of their descriptions: buffs whose description ids differ and whose
/// texts are equal share the entry of the first one met.
class DPBuffListMapForDescAndEntity : public DataProviderOf<Dictionary<int64_t, List<Buff>>, BuffExpiryBase> {
  REFLECTED(DPBuffListMapForDescAndEntity);

  using Groups = Dictionary<int64_t, List<Buff>>;

  Input<Entity, DPEntityBase> entity;

  Ref<Object> Initialize() override {
    const Ptr<List<Buff>> buffs = WatchBuffs(*this, entity.Value());
    Ref<Groups> groups = Groups::New();
    if (!buffs) return groups;
    const int64_t now = Time::NowMillisecond();
    for (const Ref<Buff>& buff : *buffs) {
      if (Alive(*buff, now)) Join(*groups, buff);
    }
    ArmForAll(*groups, now);
    return groups;
  }
  void Dispose() override {
    for (const auto& [key, list] : *Result()) DataProvider::Recycle(list);
    BuffExpiryBase::Dispose();
  }
  void OnValueChange() override { ReDoInitialize(); }

  void OnEachItemAdd(const ItemEvent& item) override {
    const Ref<Buff> buff = item.Element<Buff>();
    const int64_t now = Time::NowMillisecond();
    if (!Alive(*buff, now)) return;
    Join(*Result(), buff);
    ArmForAll(*Result(), now);
  }
  void OnEachItemDeleted(const ItemEvent& item) override {
    const Ref<Buff> buff = item.Element<Buff>();
    const std::optional<std::string> text = DescriptionText(DescriptionOf(*buff));
    Groups& groups = *Result();
    // A buff that has been recycled since is blank: it is then found by identity in any entry.
    for (const bool byText : {true, false}) {
      for (const auto& [key, list] : groups) {
        if (byText && DescriptionText(key) != text) continue;
        const int index = byText ? IndexOfBuff(*list, buff)
                                 : list->GetItemIndexWhere([&](const Ref<Buff>& held) { return Same(held, buff); });
        if (index < 0) continue;
        const Ref<List<Buff>> group = list;
        const int64_t id = key;
        group->DelItem(index);
        // An entry's list leaves with it whole: whoever was handed it may still hold it.
        if (group->Count() == 0) groups.DelItem(id);
        return ArmForAll(groups, Time::NowMillisecond());
      }
    }
  }
  void OnTimer() override {
    const Ptr<Groups> groups = Result();
    if (!groups) return;
    const int64_t now = Time::NowMillisecond();
    NextBuffExpiry next;
    std::vector<int64_t> emptied;
    for (const auto& [key, list] : *groups) {
      DropEnded(*list, now, next);
      if (list->Count() == 0) emptied.push_back(key);
    }
    for (const int64_t key : emptied) groups->DelItem(key);
    Arm(next.Next(), now);
  }

  void ArmForAll(const Groups& groups, int64_t now) {
    NextBuffExpiry next;
    for (const auto& [key, list] : groups) {
      for (const Ref<Buff>& buff : *list) next.Consider(*buff);
    }
    Arm(next.Next(), now);
  }

  /// Into the last entry whose text is the buff's, or a new one under its own description id.
  static void Join(Groups& groups, Ptr<Buff> buff) {
    const int64_t desc = DescriptionOf(*buff);
    const std::optional<std::string> text = DescriptionText(desc);
    Ptr<List<Buff>> group;
    for (const auto& [key, list] : groups) {
      if (DescriptionText(key) == text) group = list;
    }
    if (!group) {
      Ref<List<Buff>> made = List<Buff>::New();
      groups.SetItem(desc, made);
      group = made;
    }
    group->AddItem(buff);
  }
  static int64_t DescriptionOf(const Buff& buff) {
    const auto row = TwBuffTable::Get(buff.Tid()->Value());
    return row ? row->desc : 0;
  }
  /// None when the id has no text; two such count as equal.
  static std::optional<std::string> DescriptionText(int64_t desc) {
    const Ptr<LocalizationManager> texts = LocalizationManager::Instance();
    return texts ? texts->GetString(desc) : std::nullopt;
  }
};
DESCRIBE(DPBuffListMapForDescAndEntity, "Project.Tarnwick.DataProvider")
    .Menu(" 数据提供器/Buff-Buff列表-Buff描述分组[对象]")
    .Relied(FIELD(entity), "对象信息数据提供器");

template <size_t... kRules>
static void DescribeBuffLists(std::index_sequence<kRules...>) {
  (DescribeFamilyMember(TypeOf<BuffListOf<kRules>>(),
                        std::string("Project.Tarnwick.DataProvider.") + kBuffListRules[kRules].name,
                        kBuffListRules[kRules].menu, "", ISLAND_LIBRARY),
   ...);
}

ON_LOAD(BuffListProviders) { DescribeBuffLists(std::make_index_sequence<std::size(kBuffListRules)>()); }

}  // namespace project
