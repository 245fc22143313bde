/*
 * Keeps a Boolean that is true while a matching collider touches this object's trigger. The first
 * value comes from a scan of the present contacts, and enter and exit events then keep it current;
 * the derived classes decide what matches, by component type or by tag.
 */
#include "binding/base/data_provider_of.h"
#include "binding/base/value_types.h"
#include "display/physics/collider.h"

namespace binding {

/// Whether the trigger on its object overlaps a collider that matches.
class TriggerContactProvider : public ComputedProvider<Boolean>, public ContactListener {
  REFLECTED(TriggerContactProvider);

  virtual bool Matches(const SceneObject& other) const = 0;

  bool Compute() override {
    Ptr<Collider> trigger = FindComponent<Collider>();
    // An object without a collider gives false.
    return trigger &&
           std::ranges::any_of(trigger->Contacts(), [this](Ptr<Collider> other) { return Matches(*other->Owner()); });
  }
  void OnTriggerEntered(const Contact& contact) override {
    // One match is enough for true, so no scan is needed here.
    if (contact.other && Matches(*contact.other->Owner())) Publish(true);
  }
  /// While another match remains the value stays as it is, unassigned.
  void OnTriggerExited(const Contact& contact) override {
    // A contact whose collider is gone can no longer be tested, so it leads to a new scan as a
    // match does.
    if (!contact.other || Matches(*contact.other->Owner())) RefreshIfChanged();
  }
};

class DPTriggerEnter2DForComponent : public TriggerContactProvider {
  REFLECTED(DPTriggerEnter2DForComponent);

  std::string targetTypeName;

  bool Matches(const SceneObject& other) const override {
    const TypeInfo* type = TypeNamed(targetTypeName);
    // A name that resolves to no type matches nothing.
    return type && other.FindComponent(*type);
  }
};
DESCRIBE(DPTriggerEnter2DForComponent, "Tarnwick.DataProvider").Field(FIELD(targetTypeName));

class DPTriggerEnter2DForTag : public TriggerContactProvider {
  REFLECTED(DPTriggerEnter2DForTag);

  std::string tag;

  bool Matches(const SceneObject& other) const override { return other.Tag() == tag; }
};
DESCRIBE(DPTriggerEnter2DForTag, "Tarnwick.DataProvider").Field(FIELD(tag));

}  // namespace binding
