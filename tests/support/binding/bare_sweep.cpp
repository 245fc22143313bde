#include "support/binding/bare_sweep.h"
#include "binding/common.h"

#include "support/binding/binding_test.h"

namespace binding {
namespace {

// The engine's guard logs an exception that escapes a hook and goes on, so a sweep asks the log after each step of a
// class's life. Logged errors are a bare component's right; an exception is a fault.
class Escapes {
 public:
  Escapes(orvanta::RuntimeTest& test, std::string_view name) : m_Test(test), m_Name(name) {}

  /// Fails for each exception logged since the last step, naming the class and the hooks that `step` runs.
  void After(std::string_view step) {
    const std::vector<std::string> thrown = m_Test.log.Texts(LogLevel::Exception);
    for (size_t i = m_Seen; i < thrown.size(); ++i) {
      ADD_FAILURE() << m_Name << " threw in " << step << ": " << thrown[i];
    }
    m_Seen = thrown.size();
  }

 private:
  orvanta::RuntimeTest& m_Test;
  std::string_view m_Name;
  size_t m_Seen = 0;
};

// Makes each class and lives it with `live`, which is given the made component and says nothing of destroying it.
template <class T>
void Sweep(orvanta::RuntimeTest& test, std::string_view prefix, std::span<const std::string_view> names, BareLife life,
           const BareErrors& errors, const std::function<void(const Ptr<T>&, Escapes&)>& live) {
  for (const std::string_view name : names) {
    SCOPED_TRACE(name);
    const std::string fullName = Format("{0}{1}", prefix, name);
    if (!prefix.empty()) ASSERT_TRUE(TypeRegistry::Find(fullName));
    Escapes escapes(test, name);
    const Ptr<T> made = AddBound<T>(fullName);
    ASSERT_TRUE(made);
    escapes.After("OnCreated or OnEnabled");
    live(made, escapes);
    DestroyNow(made->Owner());
    escapes.After("OnDestroyed");
    test.Step(life.framesAfter);
    escapes.After("the frames after it was destroyed");
    const std::vector<std::string> logged = test.TakeErrors();
    if (errors) errors(name, logged);
  }
}

}  // namespace

void SweepBareProviders(orvanta::RuntimeTest& test, std::string_view prefix, std::span<const std::string_view> names,
                        BareLife life, const BareErrors& errors) {
  Sweep<DataProvider>(test, prefix, names, life, errors, [&](const Ptr<DataProvider>& provider, Escapes& escapes) {
    EXPECT_NO_THROW(provider->Value());
    escapes.After("Value");
    test.Step(life.framesOn);
    escapes.After("its first frames");
    provider->SetEnabled(false);
    escapes.After("OnDisabled");
    if (!life.backOn) return;
    test.Step();
    provider->SetEnabled(true);
    EXPECT_NO_THROW(provider->Value());
    test.Step();
    escapes.After("OnEnabled again, or Value read again");
  });
}

void SweepBareRenderers(orvanta::RuntimeTest& test, std::string_view prefix, std::span<const std::string_view> names,
                        BareLife life, const BareErrors& errors) {
  Sweep<DataRenderer>(test, prefix, names, life, errors, [&](const Ptr<DataRenderer>& renderer, Escapes& escapes) {
    AddBound<Component>("RTEventListener", {{"dataRenderer", Ptr<Component>(renderer)}});
    test.Step(life.framesOn);
    escapes.After("its first frames");
    renderer->Do();
    escapes.After("Do, or Execute");
    renderer->SetEnabled(false);
    escapes.After("OnDisabled");
  });
}

void SweepBareComponents(orvanta::RuntimeTest& test, std::string_view prefix, std::span<const std::string_view> names,
                         BareLife life, const BareErrors& errors) {
  Sweep<Component>(test, prefix, names, life, errors, [&](const Ptr<Component>& component, Escapes& escapes) {
    test.Step(life.framesOn);
    escapes.After("its first frames");
    component->SetEnabled(false);
    escapes.After("OnDisabled");
    if (!life.backOn) return;
    component->SetEnabled(true);
    test.Step();
    escapes.After("OnEnabled again");
  });
}

}  // namespace binding
