#include "binding/base/data_consumer.h"
#include "engine/frame/frame.h"
#include "orvanta/utility/base_utility.h"
#include "orvanta/utility/routine_utility.h"
#include "project/base/global_variable.h"
#include "project/bound/general/recalculating_control.h"
#include "project/common.h"

namespace project {

/// Keeps a global variable at one of the values that a list offers: the first one when it holds none of them, the
/// default when the list is empty. The check waits two frames, and a newer request supersedes an older one.
class DCGlobalVariableLimitForList : public RecalculatingControl {
  REFLECTED(DCGlobalVariableLimitForList);

  Input<> dataProvider;
  int64_t variableId = 0;

  /// The checks hold this rather than the control: one asked for before the control went still runs.
  struct Limit {
    Weak<DataProvider> list;
    int64_t variableId = 0;
    /// The earliest frame in which a check may act.
    int64_t m_ResetFrame = 0;
  };
  std::shared_ptr<Limit> m_Limit = std::make_shared<Limit>();

  void Initialize() override {
    if (!GlobalVariable::Instance()) return;
    m_Limit->list = dataProvider.Provider();
    m_Limit->variableId = variableId;
    RegisterCollectionEvent(Cast<ICollectionList>(dataProvider.Value()));
    RegisterChangeEvent(GlobalVariable::GetVariable(variableId));
    Calc();
  }

  /// Asks for a check two frames on.
  void Calc() override {
    m_Limit->m_ResetFrame = Frame::Count() + 1;
    RoutineUtility::EndOfFrameRun(
        nullptr, [limit = m_Limit] { Check(*limit); }, "DCGlobalVariableLimitForList.OnValueChange", 2);
  }

  static void Check(const Limit& limit) {
    if (Frame::Count() < limit.m_ResetFrame || !GlobalVariable::Instance()) return;
    const Ptr<ICollectionList> list = limit.list ? As<ICollectionList>(limit.list->Value()) : nullptr;
    const Ref<Object> variable = GlobalVariable::GetVariable(limit.variableId);
    if (!list || !variable) return;
    if (list->Count() == 0) return variable->SetValue(Any());
    for (const Ref<Object>& element : list->Value())
      if (element && element->Equals(variable)) return;
    BaseUtility::SetValue(variable, list->Value()[0]);
  }
};

DESCRIBE(DCGlobalVariableLimitForList, "Project.Tarnwick.DataControl")
    .Menu(" 数据控制器/全局变量-限制全局变量值为目标列表中的值")
    .Relied(FIELD(dataProvider))
    .Field(FIELD(variableId), GlobalVariableIdAttribute{});

}  // namespace project
