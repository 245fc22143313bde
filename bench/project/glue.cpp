#include "engine/frame/frame.h"
#include "project/common.h"
#include "support/binding/binding_test.h"
#include "support/figure.h"

namespace project {
namespace {

struct GlueRuntime : BindingTest {
  GlueRuntime() { SetUp(); }
  void TestBody() override {}
};

/// Three lists of `length` that share a third of their values, and their intersection. They go with it, as a screen's
/// go with the screen, so that no round works beside the lists of those before it.
class Intersection {
 public:
  explicit Intersection(int length) {
    std::vector<Any> sources;
    for (int list = 0; list < 3; ++list) {
      Ref<List<Int64>> values = m_Lists.emplace_back(List<Int64>::New());
      for (int i = 0; i < length; ++i) values->AddItem(Int64::New(i % 3 == 0 ? i : i + (list + 1) * 1'000'000));
      const Ptr<GivenProvider> given = Given(values);
      m_Objects.push_back(given->Owner());
      sources.push_back(given);
    }
    m_Node = AddBound("Project.Tarnwick.DataDecorator.DDListIntersectionForInt64", {{"dpLists", sources}});
    m_Objects.push_back(m_Node->Owner());
    bench::Keep(m_Node->Value());
    Frame::Step();
  }
  ~Intersection() {
    for (auto object = m_Objects.rbegin(); object != m_Objects.rend(); ++object) DestroyNow(*object);
    Frame::Step();
  }
  Intersection(const Intersection&) = delete;
  Intersection& operator=(const Intersection&) = delete;

  /// One addition, heard.
  void Add() {
    m_Lists[m_Round % 3]->AddItem(Int64::New(10'000'000 + m_Round));
    ++m_Round;
    Frame::Step();
  }

 private:
  std::vector<Ref<List<Int64>>> m_Lists;
  std::vector<Ptr<SceneObject>> m_Objects;
  Ptr<DataProvider> m_Node;
  int64_t m_Round = 0;
};

double SecondsForAdditions(int length) {
  Intersection intersection(length);
  for (int i = 0; i < 5; ++i) intersection.Add();
  return RunningSeconds([&] {
    for (int i = 0; i < 300; ++i) intersection.Add();
  });
}

FIGURE("glue.intersection", 3) {
  GlueRuntime runtime;
  return RatioOfTimes([] { return SecondsForAdditions(5'000); }, [] { return SecondsForAdditions(500); });
}

}  // namespace
}  // namespace project
