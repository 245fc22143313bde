// What the player wears, and which tools they can use.
#include "rules/logic/base/game_unit.h"
#include "rules/table/container.schema.h"
#include "rules/table/resource.schema.h"
#include "rules/table/social.schema.h"

namespace rules::logic {
namespace {

// Parallel to the client parameter.
constexpr std::array kSkinParts{SkinPartCode::SUIT, SkinPartCode::HEAD, SkinPartCode::BODY, SkinPartCode::BAG};
// Run writes the skin at position i to the property at position i, so this array must keep the
// order and length of kSkinParts. The suit has to stay first, because Run takes position 0 for it.
constexpr std::array kSkinProperties{DynamicPropertyCode::SKIN_SUIT, DynamicPropertyCode::SKIN_HEAD,
                                     DynamicPropertyCode::SKIN_BODY, DynamicPropertyCode::SKIN_BAG};

/// An outfit is either a suit or some of the three pieces; 0 is none.
class CUFGlobalPlayerSkinSet : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const std::vector<Tid> skins = ToPlain(param.RequireRequestParam<List<Int64>>());
    if (skins.size() != kSkinParts.size()) return Fail();
    for (size_t i = 0; i < skins.size(); ++i) {
      if (skins[i] != 0 && !MayWear(skins[i], kSkinParts[i])) return Fail();
    }
    // Equal flags mean that both are there or neither is. So 7, 0, 0, 0 and 0, 7, 0, 9 are
    // accepted, while 7, 7, 0, 0 and four zeros fail.
    const bool hasSuit = skins[0] != 0, hasPiece = skins[1] != 0 || skins[2] != 0 || skins[3] != 0;
    if (hasSuit == hasPiece) return Fail();

    // All four are written, zeros included, so that putting on a suit takes off the pieces and the
    // other way round. This starts only after every skin has been checked.
    for (size_t i = 0; i < skins.size(); ++i) param.SetDynamicProperty(kSkinProperties[i], skins[i]);
    return Success;
  }

  // The skin must be made for that part, and must either be unlocked for everybody or lie in the
  // skin container. Without such a container, only the default skins can be worn.
  static bool MayWear(Tid skinTid, Tid part) {
    const RowPtr<SkinStoreTable> skin = SkinStoreTable::Get(skinTid);
    if (!skin || skin->skin_part != part) return false;
    const Ref<ResourceContainer> wardrobe = Inventory().GetResourceContainer(ResourceContainerCode::SKIN);
    return skin->is_default_unlock || (wardrobe && wardrobe->HasResource(skinTid));
  }
};
COMPUTE_UNIT(CUFGlobalPlayerSkinSet, ComputeUnitCode::F_GLOBAL_PLAYER_SKIN_SET)
    .Uses({kSkinProperties.begin(), kSkinProperties.end()})
    .TakesRequestParam();

/// The player needs the tool's level in one of its types. The quickbar's levels add to those that everybody has.
class CUFGlobalPlayerToolsQuickbarCanUsage : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto types = param.Read<std::vector<Tid>>(Slot(role::DEFAULT_UTENSIL_TYPE));
    const auto levels = param.Read<std::vector<int64_t>>(Slot(role::DEFAULT_UTENSIL_LEVEL));
    const ResourceTable& tool = *ResourceTable::Get(RequireInput<Ref<Resource>>(param, role::RESOURCE)->Tid());
    // A level counts only for a type that the tool has, and one such type is enough.
    const auto suffices = [&](Tid type, int64_t level) { return tool.type.Contains(type) && level >= tool.level; };

    CountMap defaults;
    for (size_t i = 0; i < types.size(); ++i) {
      // The level is stored while it is tested, because the second loop needs it. That loop is
      // reached only when no default was enough, so by then all the defaults are in the map.
      if (suffices(types[i], defaults[types[i]] = At(levels, i))) return Success;
    }
    for (const auto& [type, level] :
         ToPlain(param.GetDynamicProperty<Counts>(DynamicPropertyCode::PLAYER_TOOLS_QUICKBAR_TYPE))) {
      // For a tool of level 3, a default of 1 fails above, but a quickbar level of 2 for the same
      // type brings it to 3 here.
      if (suffices(type, SaturatingAdd(level, defaults.GetOr(type)))) return Success;
    }
    return Refuse(role::NOT_ALLOW_USAGE, ResourceNameOr(tool.tid, tool.tid));
  }
};
COMPUTE_UNIT(CUFGlobalPlayerToolsQuickbarCanUsage, ComputeUnitCode::F_GLOBAL_PLAYER_TOOLS_QUICKBAR_CAN_USAGE)
    .Uses({DynamicPropertyCode::PLAYER_TOOLS_QUICKBAR_TYPE});

}  // namespace
}  // namespace rules::logic
