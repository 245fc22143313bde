#include "fight_scene/node.h"

#include "fight_scene/drawer_attributes.h"
#include "fight_scene/fight.h"

namespace fight {

DESCRIBE(Node, "Fight").Field(FIELD(id)).Field(FIELD(name));
DESCRIBE(ParentNode, "Fight").Field(FIELD(children), fight::drawer::NodeAttribute{});

std::string Node::ToString() const { return Format("{0}[{1}]({2})", name, GetTypeInfo().FullName(), id); }

std::string Node::Label() const {
  const std::string_view menu = GetTypeInfo().Menu();
  return menu.empty() ? GetTypeInfo().FullName() : std::string(menu);
}

Node::~Node() = default;

Ref<Node> Node::Clone() const {
  Ref<Node> copy = Cast<Node>(GetTypeInfo().Create());
  for (const FieldInfo* field : GetTypeInfo().Fields()) {
    const TypeInfo& type = field->Type();
    if (type.Kind() == TypeKind::Pointer) {
      type.SetPointer(field->In(*copy), type.GetPointer(field->In(*this)));
    } else {
      type.Assign(field->In(*copy), field->In(*this));
    }
  }
  return copy;
}

void Node::JoinFight(Ptr<Fight> fight) {
  if (!fight) return;
  if (auto* listener = dynamic_cast<IUpdate*>(this)) fight->RegisterUpdate(listener);
  if (auto* listener = dynamic_cast<IFixedUpdate*>(this)) fight->RegisterFixedUpdate(listener);
  if (auto* listener = dynamic_cast<ILateUpdate*>(this)) fight->RegisterLateUpdate(listener);
  if (auto* listener = dynamic_cast<IAttack*>(this)) fight->RegisterAttack(listener);
  if (auto* listener = dynamic_cast<IAttacked*>(this)) fight->RegisterAttacked(listener);
  if (auto* listener = dynamic_cast<IStateMachineInitialize*>(this)) fight->RegisterStateMachineInitialize(listener);
  if (auto* listener = dynamic_cast<IStateMachineChange*>(this)) fight->RegisterStateMachineChange(listener);
}

void Node::LeaveFight(Ptr<Fight> fight) {
  if (!fight) return;
  if (auto* listener = dynamic_cast<IUpdate*>(this)) fight->UnRegisterUpdate(listener);
  if (auto* listener = dynamic_cast<IFixedUpdate*>(this)) fight->UnRegisterFixedUpdate(listener);
  if (auto* listener = dynamic_cast<ILateUpdate*>(this)) fight->UnRegisterLateUpdate(listener);
  if (auto* listener = dynamic_cast<IAttack*>(this)) fight->UnRegisterAttack(listener);
  if (auto* listener = dynamic_cast<IAttacked*>(this)) fight->UnRegisterAttacked(listener);
  if (auto* listener = dynamic_cast<IStateMachineInitialize*>(this)) fight->UnRegisterStateMachineInitialize(listener);
  if (auto* listener = dynamic_cast<IStateMachineChange*>(this)) fight->UnRegisterStateMachineChange(listener);
}

}  // namespace fight
