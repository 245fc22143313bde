#pragma once

#include "display/animation/animation_clip.h"
#include "display/animation/state_behaviour.h"
#include "display/common.h"

namespace display {

struct AnimatorParameter {
  /// A trigger is a switch that the transition which uses it turns off.
  enum class Type { Float, Int, Bool, Trigger };

  std::string name;
  int32_t nameHash = 0;
  Type type = Type::Float;
  double initial = 0;
};

/// Parameters and layers of states: a `.controller` file. See docs/engine/animation.md.
class AnimatorController : public Asset {
  REFLECTED(AnimatorController);

 public:
  struct Node;

  struct Condition {
    enum class Test { Equal, NotEqual, Less, AtMost, Greater, AtLeast };

    bool HoldsFor(double actual) const;

    size_t parameter = 0;
    Test test = Test::Equal;
    double value = 0;
  };

  struct Transition {
    /// A state, never a machine.
    const Node* to = nullptr;
    std::vector<Condition> conditions;
    bool usesTrigger = false;
    /// In passes through the state that is left; 0 for at any time.
    float exitTime = 0;
    /// In seconds.
    float fade = 0;
  };

  /// A state, or a machine that holds others. A layer is an outermost machine.
  struct Node {
    bool IsState() const { return children.empty(); }
    /// True for the node itself too.
    bool IsWithin(const Node& machine) const;
    /// The state that entering this node leads to.
    const Node& StartState() const { return IsState() ? *this : start->StartState(); }
    /// The state or machine inside this one that has the name or path.
    const Node* Find(AnimatorName wanted) const;

    std::string name;
    int32_t nameHash = 0;
    int32_t pathHash = 0;
    const Node* parent = nullptr;
    /// Those of a machine lead out of any state inside it.
    std::vector<Transition> transitions;
    /// Indices into Behaviours().
    std::vector<size_t> behaviours;

    Ref<AnimationClip> clip;
    float speed = 1;

    std::vector<const Node*> children;
    const Node* start = nullptr;
  };

  struct Layer {
    const Node* machine;
    float weight;
  };

  std::span<const AnimatorParameter> Parameters() const { return m_Parameters; }
  std::span<const Layer> Layers() const { return m_Layers; }
  /// Each once, in the order of the states.
  std::span<const Ref<AnimationClip>> Clips() const { return m_Clips; }
  /// The originals, which animators copy.
  std::span<const Ref<StateBehaviour>> Behaviours() const { return m_Behaviours; }

 private:
  class Reader;

  void OnLoaded() override;

  Json m_WrittenParameters;
  Json m_WrittenLayers;

  std::vector<AnimatorParameter> m_Parameters;
  std::deque<Node> m_Nodes;
  std::vector<Layer> m_Layers;
  std::vector<Ref<AnimationClip>> m_Clips;
  std::vector<Ref<StateBehaviour>> m_Behaviours;
};

}  // namespace display
