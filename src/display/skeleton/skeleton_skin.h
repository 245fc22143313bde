#pragma once

#include "display/common.h"
#include "display/render/material.h"
#include "display/render/sprite.h"

namespace display {

/// A picture on triangles that follow bones. It never changes, so skins and skeletons share it freely.
class SkeletonAttachment : public RefCounted {
 public:
  /// One bone's pull on a vertex.
  struct Influence {
    int bone = 0;
    /// In that bone's space.
    Vec2 position;
    float weight = 1;
  };

  struct Point {
    /// From (0, 0), the sprite's lower left, to (1, 1).
    Vec2 uv;
    /// Their weights sum to 1.
    std::vector<Influence> influences;
  };

  struct Shape {
    std::vector<Point> points;
    /// Three indices of points to a triangle.
    std::vector<uint32_t> triangles;
  };

  SkeletonAttachment(Shape shape, Ref<Sprite> sprite, Ref<Material> material)
      : shape(std::move(shape)), sprite(std::move(sprite)), material(std::move(material)) {}

  /// The same shape and size, showing another picture.
  Ref<SkeletonAttachment> WithSprite(Ref<Sprite> other, Ref<Material> otherMaterial) const {
    return Make<SkeletonAttachment>(shape, std::move(other), std::move(otherMaterial));
  }

  const Shape shape;
  const Ref<Sprite> sprite;
  /// None for the skeleton's.
  const Ref<Material> material;
};

/// Attachments by the index of their slot and their name. A skeleton that wears the skin shows a change with its next
/// mesh. The skins of a SkeletonData are shared, and throw at any change: merge them into one of your own.
class SkeletonSkin : public RefCounted {
 public:
  explicit SkeletonSkin(std::string name) : m_Name(std::move(name)) {}

  const std::string& Name() const { return m_Name; }
  bool IsShared() const { return m_Shared; }

  Ptr<SkeletonAttachment> Find(int slot, std::string_view name) const;
  /// None removes the entry.
  void Set(int slot, std::string_view name, Ref<SkeletonAttachment> attachment);
  /// Sets every entry of `other`.
  void Merge(const SkeletonSkin& other);
  /// Removes whatever it has under the slots and names of `other`, wherever that came from.
  void Subtract(const SkeletonSkin& other);

 private:
  friend class SkeletonData;
  using SlotEntries = std::map<std::string, Ref<SkeletonAttachment>, std::less<>>;

  std::string m_Name;
  bool m_Shared = false;
  std::map<int, SlotEntries> m_Slots;
};

}  // namespace display
