// Field annotations that tell the fight editor how to offer a text field; nothing reads them at run time.
#pragma once

#include "project/common.h"

namespace project {

/// The field names a frame event of the animation controller named by the field `FieldName` of the same object.
struct AnimatorFrameEventAttribute {
  explicit AnimatorFrameEventAttribute(std::string_view fieldName) : m_FieldName(fieldName) {}
  std::string_view FieldName() const { return m_FieldName; }

 private:
  std::string_view m_FieldName;
};

/// The field names an animation of the skeletal animation held by the field `SkeletonAssetFieldName` (empty: the
/// component's own).
struct SkeletonAnimationNameAttribute {
  explicit SkeletonAnimationNameAttribute(std::string_view skeletonAssetFieldName) : m_Field(skeletonAssetFieldName) {}
  std::string_view SkeletonAssetFieldName() const { return m_Field; }

 private:
  std::string_view m_Field;
};

/// The field names a skin of that skeletal animation.
struct SkeletonAnimationSkinAttribute {
  explicit SkeletonAnimationSkinAttribute(std::string_view skeletonAssetFieldName) : m_Field(skeletonAssetFieldName) {}
  std::string_view SkeletonAssetFieldName() const { return m_Field; }

 private:
  std::string_view m_Field;
};

}  // namespace project
