#pragma once

#include "binding/base/data_provider.h"
#include "binding/common.h"

namespace binding {

/// A provider that is handed somebody else's object, and offers it until it gets another or the owner recycles it.
template <class Base = DataProvider>
class BorrowingProvider : public Base {
  REFLECTED(BorrowingProvider);

 protected:
  /// Rebuilds, unless it has that very object already.
  void Borrow(Ptr<Object> obj) {
    if (Same(Borrowed(), obj)) return;
    m_Target = obj;
    m_TargetLife = obj ? obj->Life() : 0;
    this->ReDoInitialize();
  }

  Ref<Object> Initialize() override {
    Ptr<Object> target = Borrowed();
    if (target) this->Listen(target->OnRecycle, &Self::OnRecycle);
    return target;
  }

 private:
  /// The object may have been recycled while the provider had no dependents, and so was not listening.
  Ptr<Object> Borrowed() const { return m_Target && m_Target->Life() == m_TargetLife ? m_Target.Get() : nullptr; }

  void OnRecycle(Ptr<Object> obj) {
    if (!Same(obj, m_Target)) return;
    m_Target = nullptr;
    this->ReDoInitialize();
  }

  Ref<Object> m_Target;
  int32_t m_TargetLife = 0;
};

}  // namespace binding
