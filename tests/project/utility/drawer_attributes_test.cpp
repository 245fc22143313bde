#include "project/utility/drawer_attributes.h"
#include "project/common.h"

namespace project {
namespace {

/// The field that an annotation of a name field points at, if it carries one; empty for the component's own.
std::optional<std::string_view> NamedField(const Annotations& tags) {
  if (auto* a = tags.Find<AnimatorFrameEventAttribute>()) return a->FieldName();
  if (auto* a = tags.Find<SkeletonAnimationNameAttribute>()) return a->SkeletonAssetFieldName();
  if (auto* a = tags.Find<SkeletonAnimationSkinAttribute>()) return a->SkeletonAssetFieldName();
  return std::nullopt;
}

// The editor offers the names of frame events, animations and skins for these fields, from the field that each names:
// a renamed field must not leave its annotation pointing at nothing.
TEST(NameFieldAnnotations, MarkTheNameFieldsAndNameFieldsThatExist) {
  const std::pair<std::string_view, std::string_view> marked[] = {
      {"Fight.Effect.FightEffectAudioForFootstep", "eventName"},
      {"Project.Tarnwick.DataProvider.DPAnimatorFrameEventState", "eventName"},
      {"Project.Tarnwick.DataProvider.DPSkeletonAnimationName", "animationName"},
      {"Project.Tarnwick.DataProvider.DPSkeletonGraphicName", "animationName"},
      {"Project.Tarnwick.DataProvider.DPSkeletonAnimationSkin", "skinName"},
      {"Project.Tarnwick.DataRenderer.DRSkeletonAnimationsByCustom", "animationName"},
      {"Project.Tarnwick.DataRenderer.DRSkeletonGraphicsByCustom", "animationName"},
      {"Project.Tarnwick.DataRenderer.DRSkeletonAnimation", "forbidInterruptAnimations"},
      {"Project.Tarnwick.DataRenderer.DRSkeletonGraphic", "forbidInterruptAnimations"},
      {"Project.Tarnwick.DataRenderer.DRSkeletonRendererSkin", "skinName"},
      {"Project.Scene.SodaAutoGenerate", "stoneIdleAnimationName"},
      {"Project.Scene.SodaAutoGenerate", "stoneAnimationName"},
      {"Project.Scene.SodaAutoGenerate", "sodaAnimationName"},
  };
  for (const auto& [typeName, fieldName] : marked) {
    SCOPED_TRACE(Format("{0}.{1}", typeName, fieldName));
    const TypeInfo* type = TypeRegistry::Find(typeName);
    ASSERT_NE(type, nullptr);
    const FieldInfo* field = type->FindField(fieldName);
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(NamedField(field->annotations));
  }
  for (const TypeInfo* type : TypeRegistry::All()) {
    for (const FieldInfo* field : type->Fields()) {
      const std::optional<std::string_view> named = NamedField(field->annotations);
      if (named && !named->empty()) EXPECT_NE(type->FindField(*named), nullptr) << type->FullName() << " " << *named;
    }
  }
}

}  // namespace
}  // namespace project
