/*
 * Gives data bindings three Boolean facts about the build: one is fixed by NDEBUG at compile time,
 * the other two are constants, so no answer changes while the program runs.
 */
#include "binding/base/data_provider_of.h"
#include "project/common.h"

namespace project {

#ifdef NDEBUG
constexpr bool kIsDebugBuild = false;
#else
// Optimization plays no part: an optimized build that leaves NDEBUG undefined lands here and
// reports true.
constexpr bool kIsDebugBuild = true;
#endif

class DPIsDebugBuild : public ComputedProvider<Boolean> {
  REFLECTED(DPIsDebugBuild);

  bool Compute() override { return kIsDebugBuild; }
};

DESCRIBE(DPIsDebugBuild, "Project.Tarnwick.DataProvider").Menu(" 数据提供器/是否为调试构建");

/// No build runs inside an editor.
class DPIsEditorBuild : public ComputedProvider<Boolean> {
  REFLECTED(DPIsEditorBuild);

  bool Compute() override { return false; }
};

DESCRIBE(DPIsEditorBuild, "Project.Tarnwick.DataProvider").Menu(" 数据提供器/是否为编辑器构建");

/// Every build has the analytics service.
class DPIsTaBuild : public ComputedProvider<Boolean> {
  REFLECTED(DPIsTaBuild);

  bool Compute() override { return true; }
};

DESCRIBE(DPIsTaBuild, "Project.Tarnwick.DataProvider").Menu(" 数据提供器/是否为数据分析构建");

}  // namespace project
