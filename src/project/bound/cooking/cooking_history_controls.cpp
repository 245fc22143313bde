// Picking a dish cooked before: its ingredients are looked up among the stacks that the player holds.
#include "binding/base/reactions.h"
#include "binding/provider/storage/storage.h"
#include "orvanta/resource/resource_container.h"
#include "orvanta/resource/resource_manager.h"
#include "project/common.h"

namespace project {

/// At a click, finds a stack of each of the dish's two main ingredients and its further one in a container, writes
/// their uids, and pulses success; or pulses the error, keeping the uids found so far.
class DCCookingSelectHistoryFormula : public ByClick<Reaction<DataControl>> {
  REFLECTED(DCCookingSelectHistoryFormula);

  int64_t containerTid = 0;
  Input<Int64> firstIngredientResourceTid;
  Input<Int64> secondIngredientResourceTid;
  Input<Int64> materialResourceTid;
  Weak<DPStorage> firstIngredientResourceUid;
  Weak<DPStorage> secondIngredientResourceUid;
  Weak<DPStorage> materialResourceUid;
  Weak<DPStorage> successTrigger;
  Weak<DPStorage> errorTrigger;

  bool m_FirstIngredientPicked = false;
  bool m_SecondIngredientPicked = false;
  bool m_MaterialPicked = false;

  static void Write(const Weak<DPStorage>& storage, int64_t uid) {
    if (storage) storage->SetValue(uid);
  }
  /// False, then true: the rise is what listeners wait for.
  static void Signal(const Weak<DPStorage>& storage) {
    if (!storage) return;
    storage->SetValue(false);
    storage->SetValue(true);
  }

  void React() override {
    m_FirstIngredientPicked = m_SecondIngredientPicked = m_MaterialPicked = false;
    const int64_t first = firstIngredientResourceTid.Or(0), second = secondIngredientResourceTid.Or(0),
                  material = materialResourceTid.Or(0);
    const Ref<ResourceContainer> container = FindResourceContainer(containerTid);
    const Ref<List<Resource>> stacks = container ? container->Resources() : nullptr;
    for (int i = 0; stacks && i < stacks->Count(); ++i) {
      const Ref<Resource> stack = stacks->GetItem(i);
      if (!stack) continue;
      if (stack->Tid() == first) Write(firstIngredientResourceUid, stack->Uid()), m_FirstIngredientPicked = true;
      if (stack->Tid() == second) Write(secondIngredientResourceUid, stack->Uid()), m_SecondIngredientPicked = true;
      if (stack->Tid() == material) Write(materialResourceUid, stack->Uid()), m_MaterialPicked = true;
      if (m_FirstIngredientPicked && m_SecondIngredientPicked && m_MaterialPicked) return Signal(successTrigger);
    }
    Signal(errorTrigger);
  }
};

DESCRIBE(DCCookingSelectHistoryFormula, "Project.DataControl")
    .Field(FIELD(containerTid), "资源容器类型")
    .Field(FIELD(firstIngredientResourceTid), "主料1编号")
    .Field(FIELD(secondIngredientResourceTid), "主料2编号")
    .Field(FIELD(materialResourceTid), "配料编号")
    .Field(FIELD(firstIngredientResourceUid), "主料1唯一编号暂存器")
    .Field(FIELD(secondIngredientResourceUid), "主料2唯一编号暂存器")
    .Field(FIELD(materialResourceUid), "配料唯一编号暂存器")
    .Field(FIELD(successTrigger), "选择成功")
    .Field(FIELD(errorTrigger), "选择失败");

}  // namespace project
