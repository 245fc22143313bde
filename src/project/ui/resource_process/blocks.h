// The material screen's placement puzzle: pieces of blocks dragged from the list onto the cells of an area.
#pragma once

#include "binding/provider/storage/storage.h"
#include "display/events/receivers.h"
#include "display/ui/rect_transform.h"
#include "forms/ui_extension/drag.h"
#include "project/common.h"

namespace project {

/// One cell of the area, or one block of a piece, in one of its looks.
class Block : public Component {
  REFLECTED(Block);

 public:
  Weak<SceneObject> empty, preview, drop, drag;

  void ShowEmptyStyle() { Show(true, false, false, false); }
  void ShowPreDrop() { Show(true, true, false, false); }
  void ShowDropStyle() { Show(false, false, true, false); }
  void ShowDragStyle() { Show(false, false, false, true); }

 private:
  void Show(bool isEmpty, bool isPreview, bool isDrop, bool isDrag);
};

using BlockList = std::vector<Weak<Block>>;
class BlockGroup;

/// The area that pieces are placed in: one material at a time, each cell under at most one piece.
class BlockContainer : public Component {
  REFLECTED(BlockContainer);

 public:
  /// Between a block and its cell, before the area's horizontal scale.
  float nearestDistance = 30;
  Weak<DPStorageForInt64> resourceTidStorage;
  /// The placed pieces.
  Weak<DPStorageForInt64> resourceCountStorage;

  /// Collects the cells, once until the area is disabled.
  void Initialize();
  /// Whether a block of the piece lies inside the area.
  bool DropInContainer(const BlockGroup& group) const;
  /// For each block, each cell near it.
  BlockList MatchTargetBlocks(const BlockGroup& group) const;
  void ShowDropPreview(const BlockGroup& group);
  /// Whether the cells are free, or the moving piece's own.
  bool CanDoDrop(const BlockList& blocks, const BlockList& placedBlocks) const;
  void SetPlacedBlocks(const BlockList& blocks);
  void RemovePlacedBlocks(const BlockList& blocks);
  int64_t GetPlacedResourceTid() const;
  void SetPlacedResourceTid(int64_t tid);
  void AddResourceAmount();
  void ReduceResourceAmount();
  int64_t GetResourceAmount() const;

 protected:
  void OnDisabled() override;

 private:
  BlockList m_AllBlocks, m_PlacedBlocks, m_PreviewBlocks;
  bool m_Initialized = false;
};

/// A piece: dragged from the list, then placed in the area, where it can be moved, or dragged out to take it away.
class BlockGroup : public Component,
                   public IPointerDown,
                   public IPointerUp,
                   public IBeginDrag,
                   public IDrag,
                   public IEndDrag {
  REFLECTED(BlockGroup);

 public:
  /// While it is held.
  float dragScale = 1.1f;

  Ptr<BlockContainer> Container() const { return m_Container; }
  void SetContainer(Ptr<BlockContainer> container) { m_Container = container; }
  const BlockList& Blocks() const { return m_Blocks; }
  BlockList& PlacedBlocks() { return m_PlacedBlocks; }
  const BlockList& PlacedBlocks() const { return m_PlacedBlocks; }

  void SetDragStyle();
  void SetDropStyle();
  void SetDraggedPosition(const PointerEvent& eventData);
  /// Block i goes onto target i.
  void SnapToTarget(const BlockList& targetBlocks);

  void OnPointerDown(PointerEvent& event) override { SetDragStyle(); }
  void OnPointerUp(PointerEvent& event) override;
  void OnBeginDrag(PointerEvent& event) override;
  void OnDrag(PointerEvent& event) override;
  void OnEndDrag(PointerEvent& event) override;

 protected:
  void OnCreated() override;
  /// A placed piece goes with its screen. One being dragged out is hidden for a frame as it starts; its drag source
  /// takes it away if the drag is abandoned.
  void OnDisabled() override {
    if (m_Container) Destroy(Owner());
  }
  void OnDestroyed() override;

 private:
  Weak<BlockContainer> m_Container;
  BlockList m_Blocks, m_PlacedBlocks;
  bool m_IsDragging = false;
  Vec2 m_PointerPosition;
  Vec3 m_OriginPosition;
  Vec3 m_OriginScale;
};

/// A material list entry: dragging it out makes a piece, which stays where it fits in the area. Its drag parameter is
/// the material's tid. The framework must not destroy the copy at the end of the drag: this decides.
class DragForResourceProcess : public DragForTemplate {
  REFLECTED(DragForResourceProcess);

 public:
  Weak<RectTransform> blockStoreTransform;
  Weak<BlockContainer> blockContainer;
  /// A Double: the piece's scale when it is dragged out.
  Weak<DataProvider> blockScale;

  void BeginDrag(PointerEvent& event) override;
  bool OnUp(Ptr<SceneObject> obj, PointerEvent& event, const Any& userData) override;
  bool OnBeginDrag(Ptr<SceneObject> obj, PointerEvent& event, const Any& userData) override;
  bool OnDrag(Ptr<SceneObject> obj, PointerEvent& event, const Any& userData) override;
  bool OnEndDrag(Ptr<SceneObject> obj, PointerEvent& event, const Any& userData) override;

 protected:
  void OnUpdate() override;
  void OnDisabled() override;

 private:
  bool Accepts(int64_t tid) const;
  int64_t MaterialTid() const;

  Weak<SceneObject> m_DraggedOutObject;
};

}  // namespace project
