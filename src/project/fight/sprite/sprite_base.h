#pragma once

#include <mutex>

#include "display/animation/animator.h"
#include "display/physics/collider.h"
#include "display/physics/physics_body.h"
#include "display/render/components/renderer.h"
#include "project/common.h"

namespace display {
class WorldSkeleton;
}  // namespace display

namespace project {

class SpriteBase;
class TilemapColliderCombine2D;

/// Which of a sprite's triggers is meant: the one for interactions, or the body's.
enum class ColliderType : int32_t { Interaction = 0, Movement = 1 };

/// Marks sprites that move on their own; they are re-measured and re-sorted every frame.
class ISpriteDynamic {
 public:
  virtual ~ISpriteDynamic() = default;
};

/// What the frame driver calls on sprites that live: the living sprite answers it with its fight's passes.
class ISpriteFrame {
 public:
  virtual ~ISpriteFrame() = default;
  virtual void DoUpdate() = 0;
  virtual void DoFixedUpdate() = 0;
  virtual void DoLateUpdate() = 0;
};

/// Objects tied to an entity of the game; buildings register here.
class ISpriteEntityLinked {
 public:
  virtual ~ISpriteEntityLinked() = default;
  static void Register(ISpriteEntityLinked* linked) { s_LinkedSet.Add(linked); }
  static void UnRegister(ISpriteEntityLinked* linked) { s_LinkedSet.Remove(linked); }
  static const OrderedSet<ISpriteEntityLinked*>& LinkedSet() { return s_LinkedSet; }

 private:
  static inline OrderedSet<ISpriteEntityLinked*> s_LinkedSet;
};

/// Every entity of a scene: registered per scene, shown while in view, measured for culling and drawing order.
/// Sprites get no per-frame calls of their own: the frame driver walks the visible ones. Main thread, but for the
/// value snapshots that the view check reads.
class SpriteBase : public Component {
  REFLECTED(SpriteBase);

 public:
  enum class SortType : int32_t { None = 0, Auto = 1, Lowest = 2, Highest = 3, OnTop = 4 };

  // Authored.

  /// Factors on the half width and half height of the view for this sprite.
  Vec2 range{1, 1};
  bool allowCheckInView = true;
  Weak<Renderer> renderer;
  SortType layerSort = SortType::None;
  int32_t sortingOffset = 0;
  Weak<SpriteBase> bottomSprite;

  Event<Ptr<SpriteBase>, bool> OnVisibleChange;
  Event<bool> OnActiveChange;
  Event<Ptr<SpriteBase>, bool> OnRenderStateChange;
  Event<> OnInteractionStateChange;
  Event<> OnLayerSort;

  static inline Event<Ptr<SpriteBase>> OnSpriteAdd;
  static inline Event<Ptr<SpriteBase>> OnSpriteRemove;
  static inline Event<Ptr<SpriteBase>, Vec3> OnSpritePositionChange;

  /// Re-measures the sprites under a root that was moved without a transform notice, so that the next sort sees them
  /// where they are drawn and not where they stood before.
  static void RootMoved(const Ptr<SceneObject>& root);

  /// The footprint used for drawing order; set by the size extension.
  Ptr<Collider> Size() const { return m_Size; }
  void SetSize(Ptr<Collider> size) {
    m_Size = size;
    ResetSize();
  }

  /// While another player's ship is shown, the ship scene's sprites are culled too.
  static inline bool ShowShipSprite = false;
  /// Stops the frame passes.
  static inline bool LayerSortPause = false;
  /// A full re-sort is due.
  static inline bool LayerSortDirtyState = false;

  // Lookups over the current scene.

  static const std::vector<Ptr<SpriteBase>>& SpriteList();
  static const std::vector<Ptr<SpriteBase>>& SpriteVisibleList();
  /// Registered for culling, with their last registered positions.
  static const OrderedMap<Weak<SpriteBase>, Vec3>& SpriteMap();
  /// The sprite that owns the collider's object or its nearest mapped ancestor, if it is a T.
  template <class T = SpriteBase>
  static Ptr<T> GetSprite(Ptr<const Collider> collider) {
    return As<T>(FindSprite(collider));
  }
  static Ptr<SpriteBase> FindSprite(Ptr<const Collider> collider);
  /// Appends the sprites of the colliders that the contacts hold, in order, each that is a T.
  template <class T>
  static void GetInteractionSprites(std::vector<Ptr<T>>& list, const std::vector<Ptr<Collider>>& contacts) {
    for (const Ptr<Collider>& collider : contacts)
      if (const Ptr<T> sprite = GetSprite<T>(collider)) list.push_back(sprite);
  }
  /// The same over what the body's colliders touch.
  template <class T>
  void GetInteractionSprites(std::vector<Ptr<T>>& list) const {
    GetInteractionSprites(list, BodyContacts());
  }
  /// The same over what the interaction trigger touches (made when needed).
  template <class T>
  void GetInteractionSpritesByInteraction(std::vector<Ptr<T>>& list) {
    const Ptr<Collider> trigger = InteractionAttach2D();
    if (trigger) GetInteractionSprites(list, trigger->Contacts());
  }

  // The four switches. Shown means: in view, running, and Visible.

  bool Active() const { return m_Active; }
  virtual void SetActive(bool state);
  bool Visible() const { return m_Visible; }
  virtual void SetVisible(bool state);
  bool RenderState() const { return m_RenderState; }
  void SetRenderState(bool state);
  bool InteractionState() const { return m_InteractionState; }
  virtual void SetInteractionState(bool state);

  /// In scene coordinates: the world position less the offset of the sprite's scene.
  Vec3 Position() const;
  void SetPosition(Vec3 position);
  /// Registers its position anew and queues a re-measure, after its objects were moved from outside.
  void ResetPosition();
  int32_t SceneHandle() const;

  /// A renderer destroyed since stays in its place, and tests false.
  const std::vector<Weak<Renderer>>& Renderers() const { return m_Renderers; }
  /// Null elements are refused with an error, and the old renderers stay.
  void SetRenderers(std::vector<Ptr<Renderer>> renderers);
  bool IsSpriteRenderer() const { return m_IsSpriteRenderer; }
  Ptr<SceneObject> Root() const { return m_Root; }
  /// A root set from outside, which survives renderer changes.
  void SetCustomRoot(Ptr<SceneObject> root);
  Ptr<Animator> GetAnimator() const { return m_Animator; }
  Ptr<PhysicsBody> Body() const { return m_Body; }
  /// The collider on the body's object, whose contacts the fight pairs.
  Ptr<Collider> Attach2D() const { return m_Attach2D; }
  /// The trigger on the "Interaction" layer; made from the root's collider when there is none.
  Ptr<Collider> InteractionAttach2D() { return InitInteraction(); }
  /// One of those two.
  Ptr<Collider> Trigger(ColliderType type) {
    return type == ColliderType::Movement ? Attach2D() : InteractionAttach2D();
  }
  Ptr<Collider> InitInteraction();

  /// One bounds per counted renderer, in scene coordinates; empty before the first measure.
  const std::vector<Bounds>& Bounds() const { return m_Bounds; }
  bool HasBounds() const { return m_HasBounds; }
  const base::Bounds& CombineBounds() const { return m_MergedBounds; }
  /// Queues a re-measure for the next late pass.
  void CalcBounds();
  int32_t TopSpriteCount() const { return m_TopSpriteCount; }
  void SetTopSpriteCount(int32_t count) { m_TopSpriteCount = count; }

  // View culling.

  virtual bool InView() const { return m_InView || !allowCheckInView; }
  virtual void SetInView(bool inView) { m_InView = inView; }
  bool AllowCheckInView() const { return allowCheckInView; }
  void SetAllowCheckInView(bool allow);
  virtual void OnEnterView();
  virtual void OnExitView();

  static void Register(Ptr<SpriteBase> sprite);
  static void UnRegister(Ptr<SpriteBase> sprite);
  static void DoCheckInView(Ptr<SpriteBase> sprite);
  /// Synchronous: whether the sprite lies in the main camera's view now.
  static bool CheckInView(Ptr<SpriteBase> sprite);
  /// The rectangle test, on values: no list is in view, a zero-size element is in view.
  static bool CheckInView(const std::vector<base::Bounds>* bounds, Vec2 range);
  static bool CheckInView(const base::Bounds& bounds);
  static void EnterView(Ptr<SpriteBase> sprite);
  static void AllExitView(int32_t sceneHandle);
  /// Checks every registered sprite at once, with the view centred on the position.
  static void ExecuteCheckInView(Vec3 position);
  /// The view: centre x, centre y, half width, half height.
  static Rect ViewPort();
  /// Whether a check runs on the worker; the snapshot is its hand-off.
  static bool ViewCheckPending();

  // Drawing order.

  /// Fixed orders by sort type; raises OnLayerSort when it assigned any.
  void InitializeSortingLayer();
  /// Recomputes the footprint from Size.
  void ResetSize();
  /// The collider-combine layer of the sprite's scene, which gives its sorting layer and where its orders start.
  Ptr<TilemapColliderCombine2D> Combine2D() const;
  virtual void SetCombine2D(Ptr<TilemapColliderCombine2D> combine);
  /// Takes the first combine layer of the sprite's scene, or waits for one; unless it has one and `force` is false.
  virtual void ResetCombine(bool force);
  /// Where the drawing orders of the sprite's layer start: the collider-combine layer's, else -32768.
  int32_t SortingOrderStart() const;
  bool SortState() const { return m_SortState; }
  /// Whether a full or a custom sort is out on the sort thread.
  static bool LayerSortBusy();
  /// Places the moving Auto sprites of the view between the sprites they stand in front of and behind.
  static void DynamicSort(bool force);

  struct SortShape;
  SortShape ShapeOf() const;
  static float GetMinY(const SpriteBase& sprite);
  /// Positive when a is drawn after (in front of) b; 0 when their bounds do not overlap.
  static int32_t CompareTransparencySort(const SpriteBase& a, const SpriteBase& b);
  static bool Overlapping(const SpriteBase& a, const SpriteBase& b);
  static bool OverlappingSize(const SpriteBase& a, const SpriteBase& b);

  // The frame passes, driven by the one FightUpdater.

  static void ExecuteUpdate();
  static void ExecuteFixedUpdate();
  static void ExecuteLateUpdate();
  static base::Bounds BoundsCombine(const std::vector<base::Bounds>& list);

 protected:
  void OnCreated() override;
  void OnFirstFrame() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnDestroyed() override;
  void OnTransformChanged() override;

  std::vector<Ptr<Collider>> BodyContacts() const;

 public:
  /// What the view check reads of one sprite, copied on the main thread; and one result of it.
  struct ViewEntry;
  struct ViewChange;

 private:
  void ApplySwitches(bool shown);
  void EnableSkeletons(bool enabled);
  void JoinVisibleList();
  void LeaveVisibleList();
  void DiscoverRoot();
  void ComputeFootprint();
  void MoveBody(Vec3 target);
  std::vector<Ptr<SpriteBase>> SpritesUnderRoot() const;
  void MeasureBounds(int32_t sceneHandle, size_t index);
  void WatchAnimator();

  static void RunPass(void (ISpriteFrame::*pass)());
  /// The bounds and the late updates; false when paused or without a current scene.
  static bool LatePass();
  static void LayerSort();
  /// Whether there were orders to apply.
  static bool ApplySortedOrders();
  Vec3 FrozenSortingPosition() const;
  friend struct SpriteSorting;
  friend struct SpriteRegistry;
  static void RunViewCheck();
  static bool RefreshViewPort();
  /// Notes that the view check's copy of this sprite is stale; with the scene whose table holds it, or its own.
  void MarkViewDirty();
  void MarkViewDirty(int32_t scene);
  ViewEntry ViewCopy() const;
  static void SyncViewTables();
  static void ApplyViewChanges(const std::vector<ViewChange>& changes, const std::vector<Weak<SpriteBase>>& sprites);

  bool m_InView = false;
  bool m_Active = true;
  bool m_Visible = true;
  bool m_RenderState = true;
  bool m_InteractionState = true;
  bool m_CustomRoot = false;
  bool m_IsSpriteRenderer = true;
  bool m_IsStart = false;
  bool m_SortState = false;
  bool m_StateDirty = false;
  bool m_HasBounds = false;
  bool m_QueuedForBounds = false;
  bool m_InVisibleList = false;
  int32_t m_TopSpriteCount = 0;
  int32_t m_StateName = 0;
  std::vector<Weak<Renderer>> m_Renderers;
  bool m_RenderersSet = false;
  Weak<SceneObject> m_Root;
  Weak<PhysicsBody> m_Body;
  Weak<Collider> m_Attach2D;
  Weak<Collider> m_InteractionAttach2D;
  Weak<Animator> m_Animator;
  std::vector<Weak<Animator>> m_Animators;
  /// The main renderer's skeleton, and those of the other renderers: each steps only while its sprite draws.
  Weak<WorldSkeleton> m_Skeleton;
  std::vector<Weak<WorldSkeleton>> m_Skeletons;
  Subscription m_RebuildSubscription;
  Subscription m_BottomSubscription;
  std::vector<base::Bounds> m_Bounds;
  base::Bounds m_MergedBounds;
  Vec3 m_SortingPosition;
  Weak<Collider> m_Size;
  Weak<TilemapColliderCombine2D> m_Combine2D;
  Rect m_SizeRect;
  Vec2 m_SizeLeft;
  Vec2 m_SizeRight;
  /// The scene it registered in, kept so that it leaves the same lists after a move.
  int32_t m_SceneHandle = 0;
  /// Where it stands among the sprites marked stale since the last view check, while that is `m_ViewDirtyRound`.
  size_t m_ViewDirtySlot = 0;
  uint64_t m_ViewDirtyRound = 0;
};

}  // namespace project
