// Whether the player's tools are good enough for a resource.
#include "binding/base/data_binding.h"
#include "project/bound/general/provider_space.h"
#include "rules/table/resource.schema.h"

namespace project {

/// Whether the player holds a tool of one of the resource's tool types at or above its level: a default tool, or the
/// upgrade of a type added to its default level. Bad defaults give no value.
class DDToolCanUseByLevelLimit : public RebuiltDecorator<Boolean, Int64> {
  REFLECTED(DDToolCanUseByLevelLimit);

  Input<Int64> tidDataProvider;
  Input<List<Int64>> defaultUtensilTypesDataProvider;
  Input<List<Int64>> defaultUtensilLevelsDataProvider;
  Input<Dictionary<int64_t, Int64>> upgradeUtensilLevelsDataProvider;

  Ref<Object> Initialize() override {
    Watch(tidDataProvider);
    const std::optional<bool> usable = CanUse();
    return usable ? Boolean::New(*usable) : nullptr;
  }

  std::optional<bool> CanUse() const {
    const auto row = ResourceTable::Get(*tidDataProvider);
    if (!row) return false;
    const auto fits = [&](int64_t type, int64_t level) {
      return std::ranges::find(row->type, type) != row->type.end() && level >= row->level;
    };
    OrderedMap<int64_t, int64_t> defaults;  // by tool type
    const Ptr<List<Int64>> types = defaultUtensilTypesDataProvider.Value();
    const Ptr<List<Int64>> levels = defaultUtensilLevelsDataProvider.Value();
    if (types && levels) {
      for (int32_t i = 0; i < types->Count(); ++i) {
        const int64_t type = ValueOf(types->GetItem(i));
        const int64_t level = i < levels->Count() ? ValueOf(levels->GetItem(i)) : 0;
        if (type < 1 || level < 0) {
          Log::Error("工具默认类型等级数据错误 {0}", DataLogic::GetPath(this, true, false));
          return std::nullopt;
        }
        if (fits(type, level)) return true;
        defaults.Set(type, level);
      }
    }
    if (const Ptr<Dictionary<int64_t, Int64>> upgrades = upgradeUtensilLevelsDataProvider.Value()) {
      for (const auto& [type, upgrade] : *upgrades) {
        if (fits(type, ValueOf(upgrade) + defaults.GetOr(type, 0))) return true;
      }
    }
    return false;
  }
};
DESCRIBE(DDToolCanUseByLevelLimit, kProviderSpace)
    .Relied(FIELD(tidDataProvider))
    .Field(FIELD(defaultUtensilTypesDataProvider))
    .Field(FIELD(defaultUtensilLevelsDataProvider))
    .Field(FIELD(upgradeUtensilLevelsDataProvider));

}  // namespace project
