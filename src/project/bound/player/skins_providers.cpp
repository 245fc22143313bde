// Skins, red dots, and where resources come from.
#include "orvanta/localization/localization_manager.h"
#include "project/bound/general/provider_space.h"
#include "project/bound/red_dot/red_dot_control.h"
#include "rules/table/resource.schema.h"
#include "rules/table/social.schema.h"
#include "tarnwick/external_action/formula_catalogues.h"

namespace project {

/// The head portrait of an outfit: its suit's, else its head's, else the default. Unset skins count as empty.
class DPSkinHeadAvatar : public ComputedProvider<String> {
  REFLECTED(DPSkinHeadAvatar);

  Input<> suitSkinDataProvider;
  Input<> headSkinDataProvider;
  std::string defaultSprite;

 public:
  std::string ChooseHeadPortrait(const std::string& suitSkin, const std::string& headSkin) const {
    return !suitSkin.empty() ? suitSkin : !headSkin.empty() ? headSkin : defaultSprite;
  }

 private:
  void Subscribe() override {
    Follow(suitSkinDataProvider);
    Follow(headSkinDataProvider);
  }
  std::string Compute() override {
    return ChooseHeadPortrait(TextOf(suitSkinDataProvider), TextOf(headSkinDataProvider));
  }
  std::string TextOf(const Input<>& skin) { return ValueOf(As<String>(Track(skin.Value()))); }
};
DESCRIBE(DPSkinHeadAvatar, kProviderSpace)
    .Menu("数据提供器/ 业务功能/皮肤头像")
    .Field(FIELD(suitSkinDataProvider), "套装装扮数据提供器", DataProviderByType<String>())
    .Field(FIELD(headSkinDataProvider), "头部装扮数据提供器", DataProviderByType<String>())
    .Field(FIELD(defaultSprite), "默认头像");

/// The skins of a list that pass the part and lock filters, as the list's own elements.
class DPSkinListFilter : public DataProviderOf<List<Int64>> {
  REFLECTED(DPSkinListFilter);

  Input<List<Int64>> dataProvider;
  Input<List<Int64>> unlockListDataProvider;
  Input<Boolean> allDataProvider;
  Input<Boolean> unlockDataProvider;
  Input<Boolean> suitDataProvider;
  Input<Boolean> headDataProvider;
  Input<Boolean> bodyDataProvider;
  Input<Boolean> bagDataProvider;

  void Subscribe() {
    const std::initializer_list<const Weak<DataProvider>*> inputs = {
        &allDataProvider,  &unlockDataProvider, &suitDataProvider, &headDataProvider,
        &bodyDataProvider, &bagDataProvider,    &dataProvider,     &unlockListDataProvider};
    for (const Weak<DataProvider>* input : inputs) Follow(*input);
    // The flags by their values, the lists by their items alone: a list's value changes with each of its items.
    for (const Weak<DataProvider>* input : std::span(inputs.begin(), 6)) Watch(*input);
    WatchItems(dataProvider.Provider());
    WatchItems(unlockListDataProvider.Provider());
  }
  Ref<Object> Initialize() override {
    Subscribe();
    Ref<List<Int64>> shown = List<Int64>::New();
    Refill(*shown);
    return shown;
  }
  void OnValueChange() override { Refill(*Result()); }
  void OnItemAdd() override { Refill(*Result()); }
  void OnItemDeleted() override { Refill(*Result()); }

  /// Empties the list, and appends each skin that passes: its readers hear every skin go and come again.
  void Refill(List<Int64>& shown) const {
    shown.Clear();
    for (const Ref<Int64>& skin : Calc()) shown.AddItem(skin);
  }
  std::vector<Ref<Int64>> Calc() const {
    std::vector<Ref<Int64>> shown;
    const Ptr<List<Int64>> skins = dataProvider.Value();
    if (!skins) return shown;
    const Ptr<List<Int64>> unlocked = unlockListDataProvider.Value();
    const auto flag = [](const Input<Boolean>& input) { return ValueOf(input.Value()); };
    const std::pair<bool, int64_t> parts[] = {{flag(suitDataProvider), SkinPartCode::SUIT},
                                              {flag(headDataProvider), SkinPartCode::HEAD},
                                              {flag(bodyDataProvider), SkinPartCode::BODY},
                                              {flag(bagDataProvider), SkinPartCode::BAG}};
    const bool all = flag(allDataProvider);
    const bool owned = flag(unlockDataProvider);
    for (const Ref<Int64>& skin : skins->Value()) {
      const auto row = SkinStoreTable::Get(skin->Value());
      if (!row) continue;
      if (std::ranges::any_of(parts, [&](const auto& part) { return part.first && row->skin_part != part.second; }))
        continue;
      if (!all) {
        const bool held = unlocked && unlocked->GetItemIndexByValue(skin->Value()) >= 0;
        if (owned ? !row->is_default_unlock && !held : row->is_default_unlock || held) continue;
      }
      shown.push_back(skin);
    }
    return shown;
  }
};
DESCRIBE(DPSkinListFilter, kProviderSpace)
    .Menu("数据提供器/ 业务功能/皮肤列表过滤")
    .Field(FIELD(dataProvider), "皮肤列表数据提供器")
    .Field(FIELD(unlockListDataProvider), "已解锁列表数据提供器")
    .Field(FIELD(allDataProvider), "选中全部状态数据提供器")
    .Field(FIELD(unlockDataProvider), "选中已解锁状态数据提供器")
    .Field(FIELD(suitDataProvider), "选中套装状态数据提供器")
    .Field(FIELD(headDataProvider), "选中头部状态数据提供器")
    .Field(FIELD(bodyDataProvider), "选中身体状态数据提供器")
    .Field(FIELD(bagDataProvider), "选中背包状态数据提供器");

/// The state a red-dot control shows, as a number. The component must be a red-dot control.
class DPRedDotState : public DataProviderOf<Int64> {
  REFLECTED(DPRedDotState);

  Weak<Component> component;

  Ref<Object> Initialize() override {
    if (!component) return nullptr;
    IRedDotControl& control = *Cast<IRedDotControl>(component.Get());
    Listen(control.OnRedDotStateChanged, &Self::OnRedDotStateChanged);
    return Int64::New(static_cast<int64_t>(control.state()));
  }
  void OnRedDotStateChanged(IRedDotControl::State stat) { Publish(static_cast<int64_t>(stat)); }
};
DESCRIBE(DPRedDotState, kProviderSpace).Menu("数据提供器/ 红点-红点状态").Field(FIELD(component), "红点控制器");

/// The first fixed formula of an entity that makes the resource; 0 for none.
class DPResourceComposeStaticFormulaByResourceTid : public ComputedProvider<Int64> {
  REFLECTED(DPResourceComposeStaticFormulaByResourceTid);

  int64_t entityTid = 0;
  Input<Int64> dataProvider;

 public:
  Tid GetFormulaByResourceTid(Tid resourceTid) const {
    IResourceComposeStatic* catalogue = GetExternalAction<IResourceComposeStatic>();
    if (!catalogue) return 0;
    for (const Tid formula : catalogue->GetFormulaTidesByEntity(entityTid)) {
      if (catalogue->GetResource(formula) == resourceTid) return formula;
    }
    return 0;
  }

 private:
  int64_t Compute() override { return GetFormulaByResourceTid(*dataProvider); }
};
DESCRIBE(DPResourceComposeStaticFormulaByResourceTid, kProviderSpace)
    .Menu("数据提供器/资源固定配方合成-根据目标资源编号获取配方")
    .Field(FIELD(entityTid), "目标对象编号")
    .Relied(FIELD(dataProvider), "资源编号数据提供器");

/// Where a resource can be had, as its obtain texts with the separator between them.
class DPResourceObtainMethodText : public ComputedProvider<String> {
  REFLECTED(DPResourceObtainMethodText);

  int64_t separateTextId = 0;
  Input<Int64> dataProvider;
  /// The separator's format arguments, as the editor offers them; the text is not filled with them.
  std::vector<Input<>> dataProviders;

 public:
  std::string BuildObtainMethodText() const {
    const auto resource = ResourceTable::Get(*dataProvider);
    if (!resource) return {};
    // Without the texts every localized text is missing, and a missing text adds nothing.
    const Ptr<LocalizationManager> texts = LocalizationManager::Instance();
    const auto localized = [&](Tid id) { return texts ? texts->GetString(id).value_or("") : std::string(); };
    std::string text;
    for (const Tid method : resource->obtain_method) {
      const auto row = ResourceObtainInfoTable::Get(method);
      if (!row || row->text <= 0) continue;
      // An entry whose text is missing added nothing, so nothing stands yet for the separator to follow.
      if (!text.empty()) text += localized(separateTextId);
      text += localized(row->text);
    }
    return text;
  }

 private:
  std::string Compute() override { return BuildObtainMethodText(); }
};
DESCRIBE(DPResourceObtainMethodText, kProviderSpace)
    .Menu("数据提供器/资源-资源获取途径文本")
    .Field(FIELD(separateTextId), "分隔符文本编号", LocalizeTextAttribute{"dataProviders"})
    .Relied(FIELD(dataProvider), "资源编号")
    .Field(FIELD(dataProviders), "目标列表数据提供器", DataProviderByType<String, Int64, Double>());

}  // namespace project
