/*
 * Lets an object's modifiers speak for everything below it: For climbs the parents and asks
 * Counts, which consults one filter shared by all modifiers.
 */
#include "display/navigation/navigation_modifier.h"

#include "engine/scene/scene_object.h"

namespace display {

DESCRIBE(NavigationModifier, "Engine").Field(FIELD(overrideArea)).Field(FIELD(area)).Field(FIELD(ignoreFromBuild));

namespace {

NavigationModifier::Filter s_ModifierFilter;

}  // namespace

void NavigationModifier::SetFilter(Filter filter) { s_ModifierFilter = std::move(filter); }

const NavigationModifier::Filter& NavigationModifier::GetFilter() { return s_ModifierFilter; }

bool NavigationModifier::Counts() const {
  return Enabled() && Owner() && Owner()->IsActive() && (!s_ModifierFilter || s_ModifierFilter(*this));
}

Ptr<NavigationModifier> NavigationModifier::For(const SceneObject& object) {
  for (const SceneObject* at = &object; at; at = at->Parent().Get()) {
    for (const Ref<Component>& component : at->ComponentsView()) {
      // A modifier that does not count is passed over and the climb goes on, so a disabled one
      // does not hide another above it. On one object the first that counts wins.
      const auto modifier = dynamic_cast<NavigationModifier*>(component.Get());
      if (modifier && modifier->Counts()) return modifier;
    }
  }
  return nullptr;
}

}  // namespace display
