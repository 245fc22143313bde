#include "fight_scene/node.h"

#include <typeinfo>
#include <unordered_map>

#include "fight_scene/drawer_attributes.h"
#include "fight_scene/fight.h"

namespace fight_scene {

DESCRIBE(Node, "Fight").Field(FIELD(id)).Field(FIELD(name));
DESCRIBE(ParentNode, "Fight").Field(FIELD(children), fight_scene::drawer::NodeAttribute{});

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

namespace {

/// Registers the node with the fight, or unregisters it, for each listener interface that it implements. Which ones a
/// class implements is found once per class: a failed cross cast walks the class's bases comparing their names.
void EnlistListeners(Node& node, Fight& fight, bool joining) {
  thread_local std::unordered_map<const std::type_info*, uint8_t> implemented;
  const auto [entry, added] = implemented.try_emplace(&typeid(node), 0);
  uint8_t& found = entry->second;
  const bool first = added;
  int bit = 0;
  const auto enlist = [&]<class Listener>(void (Fight::*join)(Listener*), void (Fight::*leave)(Listener*)) {
    const uint8_t flag = 1 << bit++;
    if (!first && !(found & flag)) return;
    if (auto* listener = dynamic_cast<Listener*>(&node)) {
      found |= flag;
      (fight.*(joining ? join : leave))(listener);
    }
  };
  enlist(&Fight::RegisterUpdate, &Fight::UnRegisterUpdate);
  enlist(&Fight::RegisterFixedUpdate, &Fight::UnRegisterFixedUpdate);
  enlist(&Fight::RegisterLateUpdate, &Fight::UnRegisterLateUpdate);
  enlist(&Fight::RegisterAttack, &Fight::UnRegisterAttack);
  enlist(&Fight::RegisterAttacked, &Fight::UnRegisterAttacked);
  enlist(&Fight::RegisterStateMachineInitialize, &Fight::UnRegisterStateMachineInitialize);
  enlist(&Fight::RegisterStateMachineChange, &Fight::UnRegisterStateMachineChange);
}

}  // namespace

void Node::JoinFight(Ptr<Fight> fight) {
  if (fight) EnlistListeners(*this, *fight, true);
}

void Node::LeaveFight(Ptr<Fight> fight) {
  if (fight) EnlistListeners(*this, *fight, false);
  // An attack that was under way will not end here: the node is told of it no more, and must not end it later, in
  // another fight, from what it was told of it in this one.
  if (auto* attack = dynamic_cast<IAttack*>(this)) {
    attack->SetAttackTarget(nullptr);
    attack->SetAttackBeginState(false);
  }
  if (auto* attacked = dynamic_cast<IAttacked*>(this)) {
    attacked->SetAttacker(nullptr);
    attacked->SetAttackedBeginState(false);
  }
}

}  // namespace fight_scene
