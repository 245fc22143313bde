#pragma once

#include "engine/scene/component.h"
#include "rules/common.h"

namespace rules {

class SpriteVariableAsset;

/// The declared class of each sprite variable; the values themselves live on the sprites, which make them on first use.
/// The last one created is the one in use.
class SpriteVariable : public Component {
  REFLECTED(SpriteVariable);

 public:
  static Ptr<SpriteVariable> Instance() { return s_Instance; }

  /// None for an id without a declaration, or whose asset has not loaded yet.
  const TypeInfo* GetVariableType(int64_t id) const { return m_VariableMap.GetOr(id); }

  std::vector<std::string> assets;

 protected:
  void OnCreated() override { s_Instance = this; }
  void OnFirstFrame() override;

 private:
  void Declare(Ptr<SpriteVariableAsset> asset);

  static inline Weak<SpriteVariable> s_Instance;

  OrderedMap<int64_t, const TypeInfo*> m_VariableMap;
};

}  // namespace rules
