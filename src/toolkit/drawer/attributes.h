// The toolkit's additions to the framework's annotations.
#pragma once

#include "orvanta/drawer/attributes.h"
#include "toolkit/common.h"

namespace toolkit {

struct AssetGuidAttribute {};
/// A group of the mixer in that field.
struct AudioGroupAttribute {
  std::string_view FieldName;
};
/// An animation of the atlases, or of the frame animation, in that field.
struct FrameAnimationNameAttribute {
  std::string_view FieldName;
};
/// The key of a scene reference.
struct ReferenceAttribute {};
struct UidInSceneAttribute {
  TypeGetter Type = nullptr;
  bool OnlyScene = false;
};

}  // namespace toolkit
