// A blur of the whole camera picture while some component asks for it.
#pragma once

#include "display/render/components/camera.h"
#include "display/render/material.h"
#include "project/common.h"

namespace project {

/// On the main camera: blurs what the camera drew by the newest open record. Main thread.
class ScreenBlurEffectManager : public Component, public PostProcess {
  REFLECTED(ScreenBlurEffectManager);

 public:
  /// How to blur: a material with "_BlurSize" and two passes, and how strongly, how often and how small.
  class Blur : public RefCounted {
   public:
    Ref<Material> blurMaterial;
    float blurSize = 1;
    float blurSpread = 1;
    int32_t blurIteration = 4;
    /// 1 or more.
    int32_t blurDownSample = 4;
  };

  /// The awake managers that are not destroyed.
  static const std::vector<Weak<ScreenBlurEffectManager>>& Instances() { return s_InstanceList; }

  /// Puts it first, unless it is null or open already.
  void OpenEffect(Ptr<Blur> blur);
  /// Null is ignored.
  void CloseEffect(Ptr<Blur> blur);
  /// Newest first.
  const std::vector<Ref<Blur>>& BlurList() const { return m_BlurList; }

  void ProcessImage(const RenderTexture& source, RenderTexture& destination) override;

 protected:
  void OnCreated() override;
  void OnDestroyed() override;

 private:
  static inline std::vector<Weak<ScreenBlurEffectManager>> s_InstanceList;
  std::vector<Ref<Blur>> m_BlurList;
};

/// Blurs the screen while it is enabled, through every manager.
class ScreenBlurEffect : public Component {
  REFLECTED(ScreenBlurEffect);

 public:
  Ref<Material> blurMaterial;
  float blurSize = 0.5f;
  float blurSpread = 0.5f;
  int32_t blurIteration = 4;
  int32_t blurDownSample = 2;

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  Ref<ScreenBlurEffectManager::Blur> m_Blur;
};

}  // namespace project
