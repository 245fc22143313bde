#pragma once

#include "engine/scene/scene_object.h"
#include "toolkit/common.h"

// Nested, because the framework has a Reference too.
namespace toolkit::scene {

/// Gives its object an address that other files can store. It is found from its first frame until it is destroyed.
class Reference : public Component {
  REFLECTED(Reference);

 public:
  struct Ref {
    RECORD(Ref);

    /// Of the scene asset.
    std::string guid;
    /// Within that scene.
    uint32_t uid = 0;

    friend auto operator<=>(const Ref&, const Ref&) = default;
  };

  static Ptr<Reference> GetReference(const Ref& ref);

  const std::string& Guid() const { return guid; }
  uint32_t Uid() const { return uid; }

 private:
  void OnFirstFrame() override;
  void OnDestroyed() override;

  static inline std::map<Ref, Weak<Reference>> m_ReferenceMap;

  std::string guid;
  uint32_t uid = 0;
};

}  // namespace toolkit::scene
