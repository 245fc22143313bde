// The sprite's outline: steady while it is the player's interaction target, or flickering between two colours. A
// sprite drawn by several sprite renderers is first drawn into one texture, which the outline then surrounds.
#pragma once

#include "display/render/components/mesh_renderer.h"
#include "display/render/components/sprite_renderer.h"
#include "display/tween/tween.h"
#include "project/fight/sprite/sprite_alive.h"

namespace project {

/// Redraws every sprite renderer of its sprite into one texture once a frame, and shows that on a single quad above
/// them all, so that a whole-shape effect can be drawn around it. Enabled only while such an effect is wanted.
class SpriteBatchForSpriteRenderer : public Component {
  REFLECTED(SpriteBatchForSpriteRenderer);

 public:
  /// The quad's material, and the template of the outline colour.
  Ref<Material> rendererMaterial;
  /// Copies one sprite into the texture: takes "_Rect", "_Pivot", "_Bounds" and "_RotationZ".
  Ref<Material> copyMaterial;
  /// Left out of the texture.
  std::vector<Weak<SpriteRenderer>> renderers;

  Ptr<MeshRenderer> MeshRenderer() const { return m_MeshRenderer; }
  Ptr<SceneObject> BatchObject() const { return m_BatchObject; }
  const Ref<RenderTexture>& RenderTexture() const { return m_RenderTexture; }
  /// The quad's own material; none while its renderer has no shared material.
  Ref<Material> QuadMaterial() const;

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnDestroyed() override;

 private:
  void OnLateUpdate() override;
  bool Excluded(const Ptr<SpriteRenderer>& renderer) const;

  Weak<display::MeshRenderer> m_MeshRenderer;
  Weak<SpriteBase> m_SpriteBase;
  Weak<SceneObject> m_BatchObject;
  /// The quad's mesh.
  Ref<SharedMesh> m_MeshFilter;
  Ref<display::RenderTexture> m_RenderTexture;
  /// The kept renderers of the pass; its storage is reused from frame to frame.
  std::vector<Weak<SpriteRenderer>> m_List;

  /// Lower left, upper left, upper right, lower right.
  static inline std::array<Vec3, 4> m_TempVertexes{};
  static constexpr std::array<uint32_t, 6> m_TempTriangles{0, 1, 2, 0, 2, 3};
  static constexpr std::array<Vec2, 4> m_TempUv{Vec2{0, 0}, Vec2{0, 1}, Vec2{1, 1}, Vec2{1, 0}};
};

/// The sprite's outline, by outline materials in place of the paired normal ones, or by the renderer batch for a
/// sprite of several sprite renderers. The steady outline wins over the flicker, which resumes when it ends.
class SpriteOutline : public Component {
  REFLECTED(SpriteOutline);

 public:
  /// A renderer material with the shader of `normal` is drawn with `outline`, and back.
  struct Materials {
    RECORD(Materials);
    Ref<Material> normal;
    Ref<Material> outline;
  };

  static const PropertyId& OutlineReferenceTexWidth();
  static const PropertyId& OutlineReferenceTexHeight();
  static const PropertyId& OutlineColor();

  std::vector<Materials> materials{Materials{}};

  void SetOutline(bool state);
  /// `time` is one leg of the swing, in ms.
  void SetOutlineFlicker(bool state, Rgba startColor, Rgba endColor, uint32_t time);
  bool Outline() const { return m_Outline; }
  bool OutlineFlicker() const { return m_OutlineFlicker; }
  Ptr<Tween> Tweener() const { return m_Tweener; }

 protected:
  void OnFirstFrame() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnDestroyed() override;

 private:
  using MaterialList = std::shared_ptr<std::vector<Ref<Material>>>;

  void SetOutlineInternal(bool state);
  Ref<Material> ReplaceMaterial(bool state, const Ref<Material>& material) const;
  void DoTween(MaterialList materialList, Rgba from, Rgba to);
  void KillTweener();
  bool IsMultiRenderer() const;
  /// The renderers that the materials are swapped on.
  std::vector<Ptr<Renderer>> HandledRenderers() const;
  void OnSpriteInInteractionChange();
  void OnSpriteActiveChange(bool active);

  Weak<SpriteBatchForSpriteRenderer> m_BatchRenderer;
  Weak<SpriteAlive> m_Sprite;
  bool m_Outline = false;
  bool m_OutlineFlicker = false;
  Rgba m_OutlineFlickerStartColor = Rgba::White();
  Rgba m_OutlineFlickerEndColor = Rgba::White();
  uint32_t m_OutlineFlickerTime = 500;
  Ref<Tween> m_Tweener;
  Subscription m_ActiveChange;
  Subscription m_InteractionChange;
};

struct SpriteOutlineExtension {
  /// Nothing for no sprite, or one without an outline.
  static void SetOutline(Ptr<SpriteBase> sprite, bool state);
};

}  // namespace project
