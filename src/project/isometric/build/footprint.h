// Footprints: the blocks of isometric cells that placed objects cover, and the list of those that the placement rules
// look at.
#pragma once

#include "project/common.h"

namespace project {

/// A block of isometric cells.
class IBuildMultipleGridBaseForIsometric {
 public:
  /// The half-width and half-height of one cell.
  virtual Vec2 GridSize() const = 0;
  /// Cells along the lattice's two axes.
  virtual Vec2i Size() const = 0;
  virtual void SetSize(Vec2i size) = 0;

 protected:
  ~IBuildMultipleGridBaseForIsometric() = default;
};

/// A footprint that takes part in the placement rules, listed while registered. The list is for the main thread; its
/// events may be subscribed to from any thread.
class IBuildMultipleGridForIsometric : public IBuildMultipleGridBaseForIsometric {
 public:
  /// In the order they were registered. A footprint of a disabled or inactive object stays listed; one whose object
  /// was destroyed without unregistering reads as empty.
  static const std::vector<Weak<IBuildMultipleGridForIsometric>>& ObjectList() { return s_ObjectList; }
  /// A listed footprint as the component that it is (none for one that is no component) and as itself, which is alive
  /// while its component is. A cast between the two costs more than a frame of dragging can spend on each of a thousand
  /// footprints.
  struct Listed {
    Weak<Component> component;
    IBuildMultipleGridForIsometric* footprint;
  };
  /// The listed components whose blocks may share a cell with the block of `size` cells at `anchor`, each standing on
  /// the cell of its world position for `gridSize`, in the order they were registered. Those left out share none; a
  /// footprint of a destroyed component is left out. The cells are kept by cell size and taken again only for the
  /// footprints whose transform moved or whose grid was redrawn (which a change of `Size` does), so that the cost
  /// follows the footprints near the block, not all of them. Main thread.
  static std::vector<Listed> Near(Vec2 gridSize, Vec2i anchor, Vec2i size);
  /// A carpet lies under what stands on it, and takes no cells from a new object's place.
  virtual bool IsCarpet() const { return false; }
  static inline Event<Ptr<IBuildMultipleGridForIsometric>> OnObjectAdd;
  static inline Event<Ptr<IBuildMultipleGridForIsometric>> OnObjectRemove;

  /// Lists it once, and tells OnObjectAdd when it was not listed yet. Null is ignored.
  static void Register(Ptr<IBuildMultipleGridForIsometric> footprint);
  /// Takes it off the list, and tells OnObjectRemove even when it was not listed. Null is ignored.
  static void UnRegister(Ptr<IBuildMultipleGridForIsometric> footprint);

 protected:
  ~IBuildMultipleGridForIsometric() = default;

 private:
  static inline std::vector<Weak<IBuildMultipleGridForIsometric>> s_ObjectList;
};

}  // namespace project
