// Questions about tids and tables, and about the animation that a skeleton plays.
#include "binding/base/data_provider_of.h"
#include "display/skeleton/skeleton_player.h"
#include "project/bound/general/table_delegates.h"
#include "rules/table/table_value.h"

namespace project {

/// Whether the tid is the one picked from `tableName`.
class DDAssertTableTid : public ComputedDecorator<Boolean, Int64> {
  REFLECTED(DDAssertTableTid);

  std::string tableName;
  int64_t targetTid = 0;
  Input<Int64> dpTid;

  bool IsTargetTid() const { return *dpTid == targetTid; }
  bool Compute() override { return IsTargetTid(); }
};
DESCRIBE(DDAssertTableTid, "Project.Tarnwick.DataDecorator")
    .Field(FIELD(tableName))
    .Field(FIELD(targetTid))
    .Relied(FIELD(dpTid));

/// Whether the table of that class name has a row for the tid. A name is resolved once for the process, a miss too.
class DDAssertTableIncludeTid : public ComputedDecorator<Boolean, Int64> {
  REFLECTED(DDAssertTableIncludeTid);

 private:
  std::string tableName;
  Input<Int64> dpTid;

  bool RebuildsOnChange() const override { return true; }
  bool Compute() override {
    ConfigTable* const table = TableDelegate(tableName);
    return table && table->Find(*dpTid);
  }
};
DESCRIBE(DDAssertTableIncludeTid, "Project.Tarnwick.DataDecorator").Field(FIELD(tableName)).Relied(FIELD(dpTid));

/// Whether the skeleton plays the animation of that name, compared exactly.
class DDAssertSkeletonAnimation : public DataDecoratorOf<Boolean, String> {
  REFLECTED(DDAssertSkeletonAnimation);

  Input<String> dataProvider;
  Weak<SkeletonPlayer> skeletonAnimation;

  Ref<Object> Initialize() override {
    Watch(dataProvider);
    if (!skeletonAnimation) return Boolean::New(false);
    Listen(skeletonAnimation->OnAnimationChanged, &Self::OnAnimationChanged);
    return Boolean::New(Plays(skeletonAnimation->AnimationName()));
  }
  void OnValueChange() override { Publish(skeletonAnimation && Plays(skeletonAnimation->AnimationName())); }
  void OnAnimationChanged(std::string oldAnimationName, std::string animationName) { Publish(Plays(animationName)); }

  bool Plays(const std::string& name) const { return !name.empty() && name == *dataProvider; }
};
DESCRIBE(DDAssertSkeletonAnimation, "Project.Tarnwick.DataDecorator")
    .Relied(FIELD(dataProvider))
    .Field(FIELD(skeletonAnimation));

}  // namespace project
