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

/// Three lists of `length` that share a third of their values, and their intersection.
class Intersection {
 public:
  explicit Intersection(int length) {
    std::vector<Any> sources;
    for (int list = 0; list < 3; ++list) {
      Ref<List<Int64>> values = m_Lists.emplace_back(List<Int64>::New());
      for (int i = 0; i < length; ++i) values->AddItem(Int64::New(i % 3 == 0 ? i : i + (list + 1) * 1'000'000));
      sources.push_back(Given(values));
    }
    m_Node = AddBound("Project.Tarnwick.DataDecorator.DDListIntersectionForInt64", {{"dpLists", sources}});
    bench::Keep(m_Node->Value());
    Frame::Step();
  }

  /// One addition, heard.
  void Add() {
    m_Lists[m_Round % 3]->AddItem(Int64::New(10'000'000 + m_Round));
    ++m_Round;
    Frame::Step();
  }

 private:
  std::vector<Ref<List<Int64>>> m_Lists;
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
