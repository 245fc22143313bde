#include "binding/provider/storage/storage.h"
#include "project/common.h"

namespace project {

/// Tells whether any OverCheckNode below it lies beyond the left or the right limit.
class OverCheckPar : public Component {
  REFLECTED(OverCheckPar);

 public:
  void AddNode(Ptr<Component> node) { nodes.Add(node); }
  void DelNode(Ptr<Component> node) { nodes.Remove(node); }

 private:
  /// How far a node may stick out.
  float offset = 0;
  Weak<Transform> min, max;
  Weak<DPStorageForBool> dpsOverLeft, dpsOverRight;

  void OnEnabled() override {
    if (min) m_Min = min->Position().x;
    if (max) m_Max = max->Position().x;
  }

  void OnLateUpdate() override {
    if (!ProvidedValue(dpsOverLeft) || !ProvidedValue(dpsOverRight)) return;
    bool overLeft = false, overRight = false;
    for (const Weak<Component>& node : nodes) {
      const float x = node->GetTransform()->Position().x;
      overLeft |= x + offset < m_Min;
      overRight |= x - offset > m_Max;
    }
    dpsOverLeft->SetValue(overLeft);
    dpsOverRight->SetValue(overRight);
  }

  OrderedSet<Weak<Component>> nodes;
  /// The limits' world x, as they were when it was enabled.
  float m_Min = 0, m_Max = 0;
};

DESCRIBE(OverCheckPar, "Project.Runtime.UI")
    .Field(FIELD(offset))
    .Field(FIELD(min))
    .Field(FIELD(max))
    .Field(FIELD(dpsOverLeft))
    .Field(FIELD(dpsOverRight));

class OverCheckNode : public Component {
  REFLECTED(OverCheckNode);

  void OnEnabled() override {
    m_Par = FindInParents<OverCheckPar>(Inactive::Include);
    if (m_Par) m_Par->AddNode(this);
  }
  void OnDisabled() override {
    if (m_Par) m_Par->DelNode(this);
    m_Par = nullptr;
  }

  Weak<OverCheckPar> m_Par;
};

DESCRIBE(OverCheckNode, "Project.Runtime.UI");

}  // namespace project
