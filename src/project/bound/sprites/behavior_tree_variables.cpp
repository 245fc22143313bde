// A shared variable of a sprite's behaviour tree, mirrored one way into the binding graph.
#include "binding/base/delayed_binding.h"
#include "binding/base/value_types.h"
#include "display/behaviour/behaviour_tree.h"
#include "display/behaviour/tree_variable.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_alive.h"

namespace project {

namespace {

/// How each member reads its variable: the value without a sprite, and the variable's value as the member's class
/// holds it. On a change some members take the event's new value and others read the variable again; the two differ
/// when a handler before this one has changed the variable once more, whose own event then comes first.
struct TreeVariableKind {
  const TypeInfo& type;
  Any fallback;
  Any (*read)(const Any& raw);
  bool readsVariableOnChange;
};

int64_t ReadInteger(const Any& raw) {
  if (const auto* wide = raw.TryGet<int64_t>()) return *wide;
  return raw.Get<int32_t>();
}

const TreeVariableKind& KindOf(const TypeInfo& type) {
  [[clang::no_destroy]] static const TreeVariableKind kKinds[] = {
      {TypeOf<Boolean>(), Any(false), [](const Any& raw) { return Any(raw.Get<bool>()); }, false},
      {TypeOf<Double>(), Any(0.0), [](const Any& raw) { return Any(static_cast<double>(raw.Get<float>())); }, true},
      {TypeOf<Int64>(), Any(int64_t{0}), [](const Any& raw) { return Any(ReadInteger(raw)); }, false},
      {TypeOf<String>(), Any(std::string()), [](const Any& raw) { return Any(raw.Get<std::string>()); }, true},
  };
  for (const TreeVariableKind& kind : kKinds)
    if (&kind.type == &type) return kind;
  throw std::logic_error("no behaviour-tree variable kind for " + std::string(type.Name()));
}

}  // namespace

/// The family's rule; each member adds only its value class.
class DPBehaviorTreeVariableBase : public DataProvider {
  REFLECTED(DPBehaviorTreeVariableBase);

  Weak<SpriteAlive> spriteAlive;
  std::string variableName;

  Weak<TreeVariable> m_SharedVariable;
  DelayedBinding m_DelayInitializing;

  Ref<Object> Initialize() override {
    if (!m_SharedVariable) m_SharedVariable = FindVariable();
    if (const Ptr<TreeVariable> variable = m_SharedVariable) {
      Listen(variable->OnValueChanged, &Self::OnSharedValueChanged);
      return Made(Kind().read(variable->Value()));
    }
    if (!spriteAlive) return Made(Kind().fallback);
    m_DelayInitializing.Start(
        *this, [this] { return !spriteAlive || FindVariable(); },
        [this] {
          // Reading the value initialises the provider through the variable now known, and wakes its dependents.
          if (spriteAlive && (m_SharedVariable = FindVariable())) Value();
        },
        "DPBehaviorTreeVariable.DelayInitialize");
    return nullptr;
  }

  void OnSharedValueChanged(Any oldValue, Any value) {
    const Ptr<Object> result = CurrentValue();
    if (!result) return;
    const Ptr<TreeVariable> variable = m_SharedVariable;
    const TreeVariableKind& kind = Kind();
    result->SetValue(kind.read(kind.readsVariableOnChange && variable ? variable->Value() : value));
  }

  void UnRegisterEvent() override {
    DataProvider::UnRegisterEvent();
    m_SharedVariable = nullptr;
  }

  Ptr<TreeVariable> FindVariable() const {
    const Ptr<SpriteAlive> sprite = spriteAlive;
    const Ptr<BehaviourTree> tree = sprite ? sprite->BehaviorTree() : nullptr;
    return tree ? tree->GetVariable(variableName) : nullptr;
  }
  const TreeVariableKind& Kind() const { return KindOf(Type()); }
  Ref<Object> Made(const Any& value) const {
    Ref<Object> made = Cast<Object>(Type().Create());
    made->SetValue(value);
    return made;
  }
};

DESCRIBE(DPBehaviorTreeVariableBase, "Project.Tarnwick.DataProvider")
    .Field(FIELD(spriteAlive))
    .Field(FIELD(variableName));

ON_LOAD(BehaviorTreeVariableProviders) {
  using Family = Typed<DPBehaviorTreeVariableBase>;
  constexpr std::string_view kMenu = " 数据提供器/行为树-变量";
  DescribeFamilyMember(TypeOf<Family::For<Boolean>>(), "Project.Tarnwick.DataProvider.DPBehaviorTreeVariableForBool",
                       kMenu, "（布尔值）", ISLAND_LIBRARY);
  DescribeFamilyMember(TypeOf<Family::For<Double>>(), "Project.Tarnwick.DataProvider.DPBehaviorTreeVariableForDouble",
                       kMenu, "（浮点数）", ISLAND_LIBRARY);
  DescribeFamilyMember(TypeOf<Family::For<Int64>>(), "Project.Tarnwick.DataProvider.DPBehaviorTreeVariableForInt64",
                       kMenu, "（整数）", ISLAND_LIBRARY);
  DescribeFamilyMember(TypeOf<Family::For<String>>(), "Project.Tarnwick.DataProvider.DPBehaviorTreeVariableForString",
                       kMenu, "（字符串）", ISLAND_LIBRARY);
}

}  // namespace project
