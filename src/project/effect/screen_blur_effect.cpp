/*
 * Blurs the camera picture from records that enabled components hand to every listed manager. Each
 * manager keeps its open records in a list, and ProcessImage uses only the front one, so blurs do
 * not add up. Disabling a component takes its record out, and the next newest takes over.
 */
#include "project/effect/screen_blur_effect.h"

#include "display/render/texture.h"

namespace project {

void ScreenBlurEffectManager::OnCreated() { s_InstanceList.emplace_back(this); }

// Also sweeps out entries whose manager is already gone.
void ScreenBlurEffectManager::OnDestroyed() {
  std::erase_if(s_InstanceList, [this](const Weak<ScreenBlurEffectManager>& each) { return !each || each.Is(this); });
}

void ScreenBlurEffectManager::OpenEffect(Ptr<Blur> blur) {
  // Opening a record that is already open leaves it at its place in the list.
  if (!blur || std::ranges::any_of(m_BlurList, [&](const Ref<Blur>& each) { return Same(each, blur); })) return;
  m_BlurList.insert(m_BlurList.begin(), Ref<Blur>(blur));
}

void ScreenBlurEffectManager::CloseEffect(Ptr<Blur> blur) {
  if (!blur) return;
  std::erase_if(m_BlurList, [&](const Ref<Blur>& each) { return Same(each, blur); });
}

void ScreenBlurEffectManager::ProcessImage(const RenderTexture& source, RenderTexture& destination) {
  const Ref<Blur> blur = m_BlurList.empty() ? nullptr : m_BlurList.front();
  if (!blur || !blur->blurMaterial) {
    Blit(source, destination);
    return;
  }
  Material& material = *blur->blurMaterial;
  // At least 1, as it divides the size: with 2, a 1920 x 1080 picture is blurred at 960 x 540.
  const int downSample = std::max(blur->blurDownSample, 1);
  Ref<RenderTexture> current = RenderTexture::Temporary(source.Width() / downSample, source.Height() / downSample);
  Blit(source, *current);
  for (int32_t i = 0; i < blur->blurIteration; ++i) {
    // The size grows with each round: blurSize 0.5 and blurSpread 0.5 give 0.5, 0.75, 1 and 1.25
    // over four rounds.
    material.SetFloat("_BlurSize", blur->blurSize * (blur->blurSpread * static_cast<float>(i) + 1));
    Ref<RenderTexture> vertical = RenderTexture::Temporary(current->Width(), current->Height());
    Blit(*current, *vertical, material, 0);
    current = RenderTexture::Temporary(current->Width(), current->Height());
    Blit(*vertical, *current, material, 1);
  }
  Blit(*current, destination);
}

DESCRIBE(ScreenBlurEffectManager, "Project.Effect");

void ScreenBlurEffect::OnCreated() {
  // ProcessImage writes "_BlurSize" into the material, so each component works on its own copy.
  if (blurMaterial) blurMaterial = blurMaterial->Copy();
}

void ScreenBlurEffect::OnEnabled() {
  // One record is reused for the component's life. The settings are copied on enabling, so a field
  // changed later counts from the next enabling.
  if (!m_Blur) m_Blur = Make<ScreenBlurEffectManager::Blur>();
  m_Blur->blurMaterial = blurMaterial;
  m_Blur->blurSize = blurSize;
  m_Blur->blurSpread = blurSpread;
  m_Blur->blurIteration = blurIteration;
  m_Blur->blurDownSample = blurDownSample;
  for (const Weak<ScreenBlurEffectManager>& manager : ScreenBlurEffectManager::Instances()) {
    if (manager) manager->OpenEffect(m_Blur);
  }
}

void ScreenBlurEffect::OnDisabled() {
  for (const Weak<ScreenBlurEffectManager>& manager : ScreenBlurEffectManager::Instances()) {
    if (manager) manager->CloseEffect(m_Blur);
  }
}

DESCRIBE(ScreenBlurEffect, "Project.Effect")
    .Field(FIELD(blurMaterial))
    .Field(FIELD(blurSize))
    .Field(FIELD(blurSpread))
    .Field(FIELD(blurIteration))
    .Field(FIELD(blurDownSample));

}  // namespace project
