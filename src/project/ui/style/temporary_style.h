// Overrides of a screen's look that hold while a condition does, and the backups that undo them.
#pragma once

#include "binding/base/data_provider.h"
#include "engine/scene/component.h"
#include "project/common.h"

namespace project {

struct ITemporaryStyleItem {
  virtual ~ITemporaryStyleItem() = default;
  /// Writes the item's value into its target.
  virtual void Apply() = 0;
  /// Back to the pool of its class. Only backups are recycled.
  virtual void Recycle() = 0;
  /// Pooled items that put back what Apply would overwrite, in the order they are to be made.
  virtual std::vector<Ref<ITemporaryStyleItem>> GetOriginalStyleBackup() = 0;
};

/// The base of every style item, written in place in files.
class TemporaryStyleItemSerializableBase : public PolymorphicRecord, public ITemporaryStyleItem {
  REFLECTED(TemporaryStyleItemSerializableBase);

 public:
  /// A label for people.
  std::string name;
};

/// For tools that list item classes in an order; nothing reads it.
struct StyleItemOrderAttribute {
  RECORD(StyleItemOrderAttribute);
  int32_t order = 0;
};

/// Style items to apply while `dpCondition` reads true: a binding renderer applies and restores them.
class UITemporaryStyleConfig : public Component {
  REFLECTED(UITemporaryStyleConfig);

 public:
  /// A Boolean.
  Weak<DataProvider> dpCondition;
  /// In the order they are applied; empty entries are skipped.
  std::vector<Ref<TemporaryStyleItemSerializableBase>> styleItems;

  // Named apart from the component's own hooks.
  Event<Ptr<UITemporaryStyleConfig>> OnConfigEnabled;
  Event<Ptr<UITemporaryStyleConfig>> OnConfigDisabled;

 protected:
  void OnEnabled() override { OnConfigEnabled.Raise(this); }
  void OnDisabled() override { OnConfigDisabled.Raise(this); }
};

}  // namespace project
