#pragma once

#include "binding/common.h"
#include "binding/decorator/decorator.h"

namespace binding {

/// A decorator that computes from one list element: the selector, filter or sort key of a list query. It is authored
/// once, on an object of its own, and then aimed at element after element, or copied for each.
class DDListLinq : public DecoratorFrom<Object> {
  REFLECTED(DDListLinq);

 public:
  Ptr<Object> Target() const { return m_Target; }
  /// Its value is the new target's on return. A target that is recycled is dropped.
  void SetTarget(Ptr<Object> target);

 protected:
  virtual void OnTargetChange(Ptr<Object> target) = 0;

 private:
  Ref<Object> m_Target;
  Subscription m_OnRecycle;
};

}  // namespace binding
