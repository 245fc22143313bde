/*
 * Stateless helpers over the reflection and scene systems: a recursive type test, assigning and
 * cloning of described objects, and readable paths for scene items.
 */
#include "orvanta/utility/base_utility.h"

#include "engine/scene/instantiate.h"
#include "orvanta/data_structure/object.h"

namespace orvanta {
namespace {

bool CarriesForm(Ptr<SceneObject> object) {
  // By name: the forms are built on this module.
  const TypeInfo* form = TypeRegistry::Find("Orvanta.UI.Form");
  // When no such type is registered, no object counts as a form, and GetPath with `ignoreForm`
  // climbs to the top.
  return form && object->FindComponent(*form);
}

}  // namespace

bool BaseUtility::Is(const TypeInfo* type, const TypeInfo* targetType) {
  if (type == targetType) return true;
  if (!type || !targetType) return false;
  if (type->IsA(*targetType) || *targetType == TypeOf<Any>()) return true;
  // Past this check both types have equally many arguments, so the loop can pair them by position;
  // one failing pair rejects the whole type.
  if (!type->SharesTemplateWith(*targetType) || type->ArgumentCount() != targetType->ArgumentCount()) return false;
  for (size_t i = 0; i < type->ArgumentCount(); ++i) {
    if (!Is(&type->Argument(i), &targetType->Argument(i))) return false;
  }
  return true;
}

void BaseUtility::SetValue(Ptr<Object> obj, Ptr<const Object> value) {
  if (obj) obj->Assign(value);
}

std::string BaseUtility::GetPath(Ptr<const SceneItem> item, bool sibling, bool ignoreForm) {
  const Ptr<SceneObject> object = item ? item->Owner() : nullptr;
  if (!object) return {};
  const auto step = [sibling](Ptr<SceneObject> each) {
    return sibling ? each->Name() + Format("[{0}]", each->SiblingIndex()) : each->Name();
  };
  const auto endsWalk = [ignoreForm](Ptr<SceneObject> each) { return !each || (ignoreForm && CarriesForm(each)); };

  std::string path = step(object);
  // The item's own object is in the path even if it carries a form; with `ignoreForm` no ancestor
  // is then added. For Canvas/Form/List/Item the walk stops at Form and leaves List/Item, still
  // prefixed with the scene's name.
  for (Ptr<SceneObject> ancestor = endsWalk(object) ? nullptr : object->Parent(); !endsWalk(ancestor);
       ancestor = ancestor->Parent()) {
    path = step(ancestor) + (path.empty() ? "" : "/") + path;
  }
  const std::string scene = object->GetScene() ? object->GetScene()->Name() : "";
  return scene.empty() ? path : scene + "/" + path;
}

Ref<Reflected> BaseUtility::CloneObject(const Reflected& original) { return CloneFields(original); }

}  // namespace orvanta
