/*
 * Computes values from one list element at a time. SetTarget stores the element, watches for its
 * recycling and hands it to OnTargetChange. The chained selector puts it into a storage component
 * that feeds the authored providers, and the predicate passes it on to another DDListLinq and
 * compares the outcome with a reference value.
 */
#include "binding/decorator/list_linq.h"

#include "binding/provider/general/reference.h"
#include "binding/provider/storage/storage.h"
#include "orvanta/thread/thread_manager.h"

namespace binding {

DESCRIBE(DDListLinq, "Tarnwick.DataDecorator");

void DDListLinq::SetTarget(Ptr<Object> target) {
  if (Same(m_Target, target)) return;
  m_Target = target;
  m_OnRecycle = {};
  if (target) {
    // Recycling happens on any thread; a Weak is all that may be touched there.
    m_OnRecycle = target->OnRecycle.Subscribe([self = Weak<DDListLinq>(this)](Ptr<Object> recycled) {
      const auto drop = [self, recycled = Weak<Object>(recycled)] {
        // By the time this runs on the main thread, the decorator may be gone or aimed at another
        // element, which must not be dropped.
        if (self && Same(self->m_Target, recycled)) self->SetTarget(nullptr);
      };
      ThreadManager::Instance()->DoInMainThread(nullptr, drop, "DDListLinq.OnRecycle");
    });
  }
  SettleNow([this] { OnTargetChange(m_Target); });
}

/// Feeds the element into a chain of providers through `predicate`, and yields what comes out at `result`.
class DDListLinqForChainedSelector : public DDListLinq {
  REFLECTED(DDListLinqForChainedSelector);

  Weak<DPReference> predicate;
  Input<> result;

  const TypeInfo& Type() const override {
    // A result that points back at this decorator would make Type call itself without end.
    return result && !Same(result, this) ? result.Provider()->Type() : TypeOf<Object>();
  }
  Ref<Object> Initialize() override { return result.Value(); }

  void OnCreated() override {
    DDListLinq::OnCreated();
    m_DPStorageForAny = Owner()->AddComponent<DPStorageForAny>();
    if (predicate) predicate->SetDataProvider(m_DPStorageForAny);
    // A target set before the storage existed was passed over by OnTargetChange, so it is
    // delivered now.
    if (Target()) OnTargetChange(Target());
  }
  void OnDestroyed() override {
    DDListLinq::OnDestroyed();
    Destroy(m_DPStorageForAny);
  }

  void OnTargetChange(Ptr<Object> target) override {
    if (!m_DPStorageForAny) return;
    m_DPStorageForAny->SetType(target ? &target->GetTypeInfo() : nullptr);
    m_DPStorageForAny->SetValue(target);
  }

  Weak<DPStorageForAny> m_DPStorageForAny;
};
DESCRIBE(DDListLinqForChainedSelector, "Tarnwick.DataDecorator").Relied(FIELD(predicate)).Relied(FIELD(result));

/// Whether what `predicate` makes of the element equals a reference value.
class DDListLinqForPredicate : public ComputedProvider<Boolean, DDListLinq> {
  REFLECTED(DDListLinqForPredicate);

  Input<> dataProvider;
  Input<Object, DDListLinq> predicate;

  // A missing predicate value gives false, even if the reference value is missing too.
  bool Compute() override { return predicate.Value() && AreEqual(dataProvider.Value(), predicate.Value()); }
  void OnTargetChange(Ptr<Object> target) override {
    if (!predicate) return;
    predicate.Provider()->SetTarget(target);
    // SetTarget has already brought the predicate's value up to date, so Refresh compares the new
    // one. Before the first result there is nothing to refresh.
    if (Result()) Refresh();
  }
};
DESCRIBE(DDListLinqForPredicate, "Tarnwick.DataDecorator").Relied(FIELD(dataProvider)).Relied(FIELD(predicate));

}  // namespace binding
