#pragma once

#include "forms/common.h"
#include "orvanta/base/singleton.h"

namespace forms {

/// Reports every touch, whatever it hits, and the back key.
class TouchManager : public SingletonOf<TouchManager>, public Singleton::IUpdate {
  REFLECTED(TouchManager);

 public:
  /// The inches that a pointer travels before a drag begins.
  static constexpr float DPI_THRESHOLD_RATE = 0.053f;

  static inline Event<> BackHandler;
  /// With the position in pixels. Touching is for touches that have moved; TouchEnd for cancelled ones too.
  static inline Event<Vec3> TouchBegin, Touching, TouchEnd;

  int32_t Priority() const override { return kFirstPriority; }
  void Update(float elapseSeconds, float realElapseSeconds) override;

 protected:
  void Initialize() override;
  void Shutdown() override;
};

}  // namespace forms
