/*
 * Builds a controller's tree of states from its written form, and answers questions about that
 * tree. OnLoaded drives a Reader through three steps in a fixed order: parameters, then the nodes
 * of each layer, then transitions. Transitions come last because their conditions name parameters
 * and their targets may be written further on. The finished nodes point to each other, and refer
 * to behaviours and parameters by index, in the order in which they were read. Animators use those
 * same indices for their own clones and values.
 */
#include "display/animation/animator_controller.h"

#include "base/text/text.h"
#include "display/animation/reading.h"
#include "engine/assets/field_reader.h"

namespace display {

DESCRIBE(StateBehaviour, "Engine");
DESCRIBE_ENUM(AnimatorParameter::Type, "Engine.AnimatorParameter", Float, Int, Bool, Trigger);
DESCRIBE(AnimatorController, "Engine")
    .Field(FIELD_AS(m_WrittenParameters, "parameters"))
    .Field(FIELD_AS(m_WrittenLayers, "layers"));

ON_LOAD(AnimatorControllers) { RegisterJsonAssetKind<AnimatorController>(".controller"); }

namespace {

struct WrittenTransition {
  RECORD(WrittenTransition);

  std::string to;
  std::string when;
  std::optional<float> exitTime;
  float fade = 0;
};
DESCRIBE_AS(WrittenTransition, "Engine.AnimatorController.Transition")
    .Field(FIELD(to))
    .Field(FIELD(when))
    .Field(FIELD(exitTime))
    .Field(FIELD(fade));

// One shape serves layers, machines and states alike. ReadNode uses the weight only for a layer's
// outermost node.
struct WrittenNode {
  RECORD(WrittenNode);

  Json clip;
  float speed = 1;
  Json states;
  std::string start;
  std::vector<WrittenTransition> transitions;
  Json behaviours;
  float weight = 1;
};
DESCRIBE_AS(WrittenNode, "Engine.AnimatorController.State")
    .Field(FIELD(clip))
    .Field(FIELD(speed))
    .Field(FIELD(states))
    .Field(FIELD(start))
    .Field(FIELD(transitions))
    .Field(FIELD(behaviours))
    .Field(FIELD(weight));

using ControllerNode = AnimatorController::Node;
using ConditionTest = AnimatorController::Condition::Test;

/// Longer signs come before those that they begin with.
constexpr std::pair<std::string_view, ConditionTest> kConditionSigns[] = {
    {"==", ConditionTest::Equal},   {"!=", ConditionTest::NotEqual}, {"<=", ConditionTest::AtMost},
    {">=", ConditionTest::AtLeast}, {"<", ConditionTest::Less},      {">", ConditionTest::Greater}};

/// By a path such as "Combat.Slash".
const ControllerNode* FindBelow(const ControllerNode& machine, std::string_view path) {
  // Combat.Slash is looked up as the child Combat and then as Slash among that one's children. A
  // missing part at any depth gives null.
  const auto [name, rest] = SplitOnce(path, '.');
  const auto child = std::ranges::find(machine.children, name, &ControllerNode::name);
  if (child == machine.children.end()) return nullptr;
  return rest.empty() ? *child : FindBelow(**child, rest);
}

/// Looks inside `from`, and then inside each machine around it.
const ControllerNode& RequireNear(const ControllerNode& from, std::string_view path) {
  // The nearest match wins: for a transition of Combat.Slash, an Idle in Combat hides an Idle of
  // the layer. The walk ends at the layer's own node, so a transition cannot lead into another
  // layer.
  for (const ControllerNode* scope = &from; scope; scope = scope->parent) {
    if (const ControllerNode* found = FindBelow(*scope, path)) return *found;
  }
  throw ContentError(Format("there is no state \"{0}\"", path));
}

}  // namespace

class AnimatorController::Reader {
 public:
  explicit Reader(AnimatorController& controller) : m_Controller(controller), m_File{controller.AssetPath()} {}

  /// "Float", or ["Float", 0.5].
  void ReadParameter(const std::string& name, const Json& written) {
    AnimatorParameter parameter{name, AnimatorName::Hash(name)};
    if (written.IsArray() && written.Items().size() != 2) written.Reject("a type, or [type, initial value]");
    m_File.ReadInto(written.IsArray() ? written.Items()[0] : written, parameter.type);
    if (written.IsArray()) {
      const Json& value = written.Items()[1];
      // Rounded to float, as SetFloat would give it, so an initial 0.1 equals a 0.1f set later.
      parameter.initial = parameter.type == AnimatorParameter::Type::Float ? static_cast<float>(value.Number())
                          : parameter.type == AnimatorParameter::Type::Int ? static_cast<double>(value.Int32())
                                                                           : value.Bool();
    }
    m_Controller.m_Parameters.push_back(std::move(parameter));
  }

  Node& ReadNode(const std::string& name, const Json& json, const Node* parent, const std::string& path) {
    if (name.empty() || Contains(name, ".")) throw ContentError("a name cannot be empty or hold a dot");
    WrittenNode written;
    m_File.ReadInto(json, written);
    RequireAmount("speed", written.speed);

    // Children, layers and m_Unlinked keep the address of this node while more are added, so nodes
    // must not move once made.
    Node& node = m_Controller.m_Nodes.emplace_back(name, AnimatorName::Hash(name), AnimatorName::Hash(path), parent);
    node.speed = written.speed;
    if (!written.clip.IsNull()) ReadWithin("clip", [&] { ReadClip(node, written.clip); });
    ReadMembers(written.behaviours,
                [&](const std::string& key, const Json& fields) { ReadBehaviour(node, key, fields); });
    ReadMembers(written.states, [&](const std::string& child, const Json& state) {
      node.children.push_back(&ReadNode(child, state, &node, path + "." + child));
    });
    // Comes after the children, since the start is looked up among them.
    ChooseStart(node, written.start);
    if (!parent) m_Controller.m_Layers.push_back({&node, Clamp01(written.weight)});
    m_Unlinked.push_back({&node, path, std::move(written.transitions)});
    return node;
  }

  /// Last, since a transition may lead to a state that is written after it.
  void LinkTransitions() {
    for (const auto& [node, path, transitions] : m_Unlinked) {
      ReadWithin(path, [&] {
        for (const WrittenTransition& written : transitions) node->transitions.push_back(Link(*node, written));
      });
    }
  }

 private:
  struct Unlinked {
    Node* node;
    std::string path;
    std::vector<WrittenTransition> transitions;
  };

  void ReadClip(Node& node, const Json& written) {
    node.clip = AnimationClip::Read(m_File, written, node.name);
    std::vector<Ref<AnimationClip>>& clips = m_Controller.m_Clips;
    if (std::ranges::none_of(clips, [&](const auto& clip) { return Same(clip, node.clip); }))
      clips.push_back(node.clip);
  }

  void ReadBehaviour(Node& node, std::string_view key, const Json& fields) {
    // The key Footsteps#2 creates a Footsteps; the suffix only keeps keys apart, so a node can
    // carry two of one class.
    const auto behaviour =
        Cast<StateBehaviour>(FindClass(SplitOnce(key, '#').first, TypeOf<StateBehaviour>()).Create());
    m_File.ReadInto(fields, *behaviour);
    // The index is the size before the push, so this line must come first.
    node.behaviours.push_back(m_Controller.m_Behaviours.size());
    m_Controller.m_Behaviours.push_back(behaviour);
  }

  static void ChooseStart(Node& node, const std::string& start) {
    if (node.IsState() && !node.parent) throw ContentError("a layer needs states");
    if (node.IsState() && start.empty()) return;
    if (node.clip && !node.IsState()) throw ContentError("it has states, and so cannot have a clip");
    // Without a written start the first child is taken. A written one may lie deeper, such as
    // Air.Fall.
    node.start = start.empty() ? node.children.front() : FindBelow(node, start);
    if (!node.start) throw ContentError(Format("start: there is no state \"{0}\"", start));
  }

  Transition Link(const Node& from, const WrittenTransition& written) const {
    // A machine as target is replaced by its start state. Without conditions only the exit time
    // holds the transition back, so it defaults to 1; with them it defaults to 0.
    Transition transition{.to = &RequireNear(from, written.to).StartState(),
                          .exitTime = written.exitTime.value_or(written.when.empty() ? 1 : 0),
                          .fade = written.fade};
    RequireAmount("exitTime", transition.exitTime);
    RequireAmount("fade", transition.fade);
    if (written.when.empty()) return transition;
    for (const std::string& text : Split(written.when, "&&")) {
      const Condition& condition = transition.conditions.emplace_back(ParseCondition(Trim(text)));
      transition.usesTrigger |= TypeAt(condition.parameter) == AnimatorParameter::Type::Trigger;
    }
    return transition;
  }

  /// "speed > 0.1", "moving", "!moving" or "attack".
  Condition ParseCondition(std::string_view text) const {
    using enum AnimatorParameter::Type;
    const auto refuse = [&] { return ContentError(Format("\"{0}\" does not suit its parameter's type", text)); };
    // With < tried first, "speed <= 2" would leave "= 2", which is no number. Since != is found
    // here too, a leading ! further down can only be a negation.
    for (const auto [sign, test] : kConditionSigns) {
      const size_t at = text.find(sign);
      if (at == text.npos) continue;
      const size_t parameter = RequireParameter(text.substr(0, at));
      const std::optional<double> value = ParseDouble(text.substr(at + sign.size()));
      if (!value || (TypeAt(parameter) != Float && TypeAt(parameter) != Int)) throw refuse();
      // A float parameter only takes float values; 0.1 kept as a double would never equal the 0.1f
      // that SetFloat stores.
      return {parameter, test, TypeAt(parameter) == Float ? static_cast<float>(*value) : *value};
    }
    const bool negated = text.starts_with('!');
    const size_t parameter = RequireParameter(text.substr(negated));
    // An Int or Float needs a sign and a number, and a trigger can be awaited but not negated.
    if (TypeAt(parameter) != Bool && (TypeAt(parameter) != Trigger || negated)) throw refuse();
    // A flag is held as 0 or 1, so "moving" becomes "not equal to 0" and "!moving" becomes "equal
    // to 0".
    return {parameter, negated ? ConditionTest::Equal : ConditionTest::NotEqual, 0};
  }

  size_t RequireParameter(std::string_view name) const {
    const auto& parameters = m_Controller.m_Parameters;
    const auto found = std::ranges::find(parameters, Trim(name), &AnimatorParameter::name);
    if (found == parameters.end()) throw ContentError(Format("there is no parameter \"{0}\"", Trim(name)));
    return found - parameters.begin();
  }

  AnimatorParameter::Type TypeAt(size_t parameter) const { return m_Controller.m_Parameters[parameter].type; }

  AnimatorController& m_Controller;
  AssetFile m_File;
  std::vector<Unlinked> m_Unlinked;
};

void AnimatorController::OnLoaded() {
  Reader reader(*this);
  ReadMembers(std::exchange(m_WrittenParameters, {}),
              [&](const std::string& name, const Json& written) { reader.ReadParameter(name, written); });
  // A layer's name is the first part of its paths, so Combat.Slash in the layer Base is hashed as
  // Base.Combat.Slash.
  ReadMembers(std::exchange(m_WrittenLayers, {}),
              [&](const std::string& name, const Json& written) { reader.ReadNode(name, written, nullptr, name); });
  reader.LinkTransitions();
}

bool AnimatorController::Condition::HoldsFor(double actual) const {
  // The comparisons are exact, which works because both sides were rounded alike. A NaN value
  // satisfies only NotEqual.
  switch (test) {
    case Test::Equal:
      return actual == value;
    case Test::NotEqual:
      return actual != value;
    case Test::Less:
      return actual < value;
    case Test::AtMost:
      return actual <= value;
    case Test::Greater:
      return actual > value;
    case Test::AtLeast:
      return actual >= value;
  }
}

bool AnimatorController::Node::IsWithin(const Node& machine) const {
  // A node lies within itself. Animator relies on this walk up the parents to tell which machines
  // a move leaves and enters.
  return this == &machine || (parent && parent->IsWithin(machine));
}

const AnimatorController::Node* AnimatorController::Node::Find(AnimatorName wanted) const {
  // Direct children go before deeper nodes, so Idle finds the layer's own Idle rather than one in
  // Combat, which the full path Base.Combat.Idle still reaches. The node being searched never
  // matches itself.
  for (const Node* child : children) {
    if (child->nameHash == wanted.hash || child->pathHash == wanted.hash) return child;
  }
  for (const Node* child : children) {
    if (const Node* found = child->Find(wanted)) return found;
  }
  return nullptr;
}

}  // namespace display
