#include "support/binding/bare_sweep.h"

#include "support/binding/binding_test.h"

namespace tarnwick {
namespace {

// Makes each class and lives it with `live`, which is given the made component and says nothing of destroying it.
template <class T>
void Sweep(orvanta::RuntimeTest& test, std::string_view prefix, std::span<const std::string_view> names, BareLife life,
           const BareErrors& errors, const std::function<void(const Ptr<T>&)>& live) {
  for (const std::string_view name : names) {
    SCOPED_TRACE(name);
    const std::string fullName = Format("{0}{1}", prefix, name);
    if (!prefix.empty()) ASSERT_TRUE(TypeRegistry::Find(fullName));
    const Ptr<T> made = AddBound<T>(fullName);
    ASSERT_TRUE(made);
    live(made);
    DestroyNow(made->Owner());
    test.Step(life.framesAfter);
    const std::vector<std::string> logged = test.TakeErrors();
    if (errors) errors(name, logged);
  }
}

}  // namespace

void SweepBareProviders(orvanta::RuntimeTest& test, std::string_view prefix, std::span<const std::string_view> names,
                        BareLife life, const BareErrors& errors) {
  Sweep<DataProvider>(test, prefix, names, life, errors, [&](const Ptr<DataProvider>& provider) {
    EXPECT_NO_THROW(provider->Value());
    test.Step(life.framesOn);
    provider->SetEnabled(false);
    if (!life.backOn) return;
    test.Step();
    provider->SetEnabled(true);
    EXPECT_NO_THROW(provider->Value());
    test.Step();
  });
}

void SweepBareRenderers(orvanta::RuntimeTest& test, std::string_view prefix, std::span<const std::string_view> names,
                        BareLife life, const BareErrors& errors) {
  Sweep<DataRenderer>(test, prefix, names, life, errors, [&](const Ptr<DataRenderer>& renderer) {
    AddBound<Component>("RTEventListener", {{"dataRenderer", Ptr<Component>(renderer)}});
    test.Step(life.framesOn);
    renderer->Do();
    renderer->SetEnabled(false);
  });
}

void SweepBareComponents(orvanta::RuntimeTest& test, std::string_view prefix, std::span<const std::string_view> names,
                         BareLife life, const BareErrors& errors) {
  Sweep<Component>(test, prefix, names, life, errors, [&](const Ptr<Component>& component) {
    test.Step(life.framesOn);
    component->SetEnabled(false);
    if (!life.backOn) return;
    component->SetEnabled(true);
    test.Step();
  });
}

}  // namespace tarnwick
