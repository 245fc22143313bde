// Controls that fill a list from a search, and that remember which items have been shown.
#include <set>

#include "binding/base/data_consumer.h"
#include "binding/base/tid_list.h"
#include "binding/control/store.h"
#include "binding/provider/storage/storage.h"
#include "display/animation/animator.h"
#include "display/ui/canvas.h"
#include "engine/frame/routine.h"
#include "orvanta/localization/localization_manager.h"
#include "orvanta/utility/routine_utility.h"
#include "project/base/global_variable.h"
#include "project/bound/general/recalculating_control.h"
#include "project/common.h"
#include "rules/table/resource.schema.h"
#include "toolkit/text/rich_text_tags.h"

namespace project {

/// Fills a list storage with tids found in a source list, and pulses a flag after every run. It empties the list when
/// it lets go.
class SearchControl : public RecalculatingControl {
  REFLECTED(SearchControl);

 protected:
  virtual std::vector<int64_t> Search() = 0;

  void Calc() final {
    const std::vector<int64_t> found = Search();
    // What a shorter result leaves over is only taken out: the list's listeners may still hold it.
    WriteTids(*Cast<ICollectionList>(dpStorageList->Value()), found, Surplus::Kept);
    Pulse(dpsSearchDone);
  }

  void Dispose() override {
    if (const Ptr<ICollectionList> list = As<ICollectionList>(dpStorageList ? dpStorageList->Value() : nullptr))
      WriteTids(*list, {});
  }

  Weak<DPStorageForList> dpStorageList;
  Input<ICollectionList> dpOriginList;
  Input<String> dpStr;
  Weak<DPStorageForBool> dpsSearchDone;
};

DESCRIBE(SearchControl, "Project.Tarnwick.DataControl")
    .Relied(FIELD(dpStorageList), "目标暂存器列表")
    .Relied(FIELD(dpOriginList), "源数据")
    .Relied(FIELD(dpStr), "过滤文本")
    .Field(FIELD(dpsSearchDone), "过滤完成");

/// The resources of a list whose localized name holds the text, case and all, in the list's order. Tids without a row
/// are left out; with no text every other one passes.
class DCResourceNameSearch : public SearchControl {
  REFLECTED(DCResourceNameSearch);

  Input<Boolean> dpSearchResName;

  void Initialize() override {
    WatchItems(dpOriginList.Provider());
    Watch(dpStr, dpSearchResName);
    Calc();
  }

  std::vector<int64_t> Search() override {
    const std::string filter = dpStr->Value();
    std::vector<int64_t> found;
    for (const Ref<Int64>& each : *Cast<orvanta::List<Int64>>(dpOriginList.Value())) {
      const int64_t tid = each ? each->Value() : 0;
      const RowPtr<ResourceTable> row = ResourceTable::Get(tid);
      if (!row) continue;
      if (filter.empty() || (*dpSearchResName && NameOf(*row).find(filter) != std::string::npos)) found.push_back(tid);
    }
    return found;
  }

  static std::string NameOf(const ResourceTable& row) {
    const std::optional<std::string> name = LocalizationManager::Instance()->GetString(row.name);
    return name ? toolkit::RichTextSpecialTag::Parse(*name) : std::string();
  }
};

DESCRIBE(DCResourceNameSearch, "Project.Tarnwick.DataControl")
    .Menu(" 数据控制器/资源-资源名称搜索")
    .Relied(FIELD(dpSearchResName), "搜索正式名称而不是索引");

/// The distinct positive ids of two lists, ascending. The text is for the editor's search, and is not applied.
class DCTableTickSearchEditor : public SearchControl {
  REFLECTED(DCTableTickSearchEditor);

  std::string tableName;
  Input<ICollectionList> dpAddictionList;

  void Initialize() override {
    WatchItems(dpOriginList.Provider());
    WatchItems(dpAddictionList.Provider());
    Watch(dpStr);
    Calc();
  }

  std::vector<int64_t> Search() override {
    std::set<int64_t> ids;
    for (const Ptr<ICollectionList> list : {dpOriginList.Value(), dpAddictionList.Value()})
      for (const Ref<Object>& each : *list)
        if (const Ptr<Int64> id = As<Int64>(each); id && id->Value() >= 1) ids.insert(id->Value());
    return {ids.begin(), ids.end()};
  }
};

DESCRIBE(DCTableTickSearchEditor, "Project.Tarnwick.DataControl")
    .Menu(" 数据控制器/表格-表格条目索引名搜索(编辑器环境)")
    .Field(FIELD(tableName), "目标表格", TableAttribute{})
    .Relied(FIELD(dpAddictionList), "补充数据");

/// Hides its panel until the shown item's id is known. The first showing of an id fires the animation and adds the id
/// to a global list, so that it plays once for each item.
class DCShowStateRecord : public DataControl {
  REFLECTED(DCShowStateRecord);

  Input<Int64> recordValueProvider;
  int64_t globalVariableId = 0;
  Weak<Animator> animator;
  std::string animParamName;
  std::string typeName;

  Weak<Canvas> m_Canvas;
  bool m_Initialized = false;
  /// The item it has shown; 0 before the first.
  int64_t m_CurrentPageTid = 0;

  // It stays initialized while disabled, so that showing it again needs no new initialization; only one that was
  // dropped while it was disabled is asked for again.
  void OnEnabled() override {
    if (!m_Initialized) DataControl::OnEnabled();
    m_Canvas = Owner()->FindInParents<Canvas>(Inactive::Include);
    if (m_Canvas) m_Canvas->SetEnabled(false);
    RoutineUtility::StartRoutine(this, WaitAndReveal(this));
  }

  void OnDisabled() override {}

  void Initialize() override { m_Initialized = true; }
  void Dispose() override { m_Initialized = false; }

  /// The routine ends with the component.
  static Routine WaitAndReveal(DCShowStateRecord* self) {
    while (!self->m_Initialized || self->recordValueProvider.Or(0) == 0) co_await Wait::NextFrame();
    self->Reveal(*self->recordValueProvider);
  }

  void Reveal(int64_t itemTid) {
    if (m_CurrentPageTid != 0) return Show();
    m_CurrentPageTid = itemTid;
    const Ptr<orvanta::List<Int64>> shown = Cast<orvanta::List<Int64>>(GlobalVariable::GetVariable(globalVariableId));
    if (!shown) return Show();
    if (shown->GetItemIndexByValue(itemTid) >= 0) return Show();
    if (animator && !animParamName.empty()) animator->SetTrigger(animParamName);
    Show();
    shown->AddItem(Int64::New(itemTid));
    shown->Sort();
  }
  void Show() {
    if (m_Canvas) m_Canvas->SetEnabled(true);
  }
};

DESCRIBE(DCShowStateRecord, "Project.Tarnwick.DataControl")
    .Menu(" 数据渲染器/记录展示状态")
    .Relied(FIELD(recordValueProvider), "展示项提供器")
    .Field(FIELD(globalVariableId), "全局变量", GlobalVariableIdAttribute{})
    .Field(FIELD(animator), "动画控制器")
    .Field(FIELD(animParamName), "参数名")
    .Field(FIELD(typeName));

}  // namespace project
