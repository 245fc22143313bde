#pragma once

#include "orvanta/data_structure/object.h"

namespace orvanta {

/// The place where a collection or a record holds one element. The slots of an element form a list that starts at the
/// element, which is how a value finds out whether it belongs to the registered state without anybody walking that.
class Slot {
 public:
  Slot() = default;
  Slot(const Slot&) = delete;
  Slot& operator=(const Slot&) = delete;
  ~Slot() { Hold(nullptr, nullptr); }

  /// Replaces the element. Without a `holder` the element does not learn of this slot. `key` must outlive the slot.
  void Hold(Object* holder, Ref<Object> element, const Reference* key = nullptr);

  const Ref<Object>& Element() const { return m_Element; }

 private:
  friend class Journal;

  void Link();
  void Unlink();

  /// Guards the lists of all elements. Taken last: no other lock is taken under it.
  static std::mutex s_LinkLock;

  Ref<Object> m_Element;
  Object* m_Holder = nullptr;
  const Reference* m_Key = nullptr;
  Slot* m_Previous = nullptr;
  Slot* m_Next = nullptr;
};

}  // namespace orvanta
