// The dock's rules. The main ship and its modules are the ship's parts: entities of one kind, each with its model.
#include "orvanta/localization/localization_manager.h"
#include "rules/logic/base/common_steps.h"
#include "rules/logic/ship/ship_links.h"
#include "rules/table/container.schema.h"
#include "rules/table/resource.schema.h"
#include "rules/table/ships.schema.h"
#include "rules/table/social.schema.h"
#include "rules/zendik_sdk/reporter/progress_reporters.h"
#include "tarnwick/compute_unit/resource/resource_steps.h"

namespace rules::logic {
namespace {

using DockAction = ShipModuleLayoutEventReporter::EventType;

constexpr Tid kShipModel = DynamicPropertyCode::F_SHIP_TID;
constexpr Tid kPartInUse = DynamicPropertyCode::F_SHIP_STATE;
constexpr Tid kCabin = DynamicPropertyCode::F_SHIP_RESOURCE_CONTAINER;

// Reads the model of the entity that the flow runs on. For other parts the units below read
// kShipModel from the part itself.
Tid ModelOf(const ComputeUnitParam& param) { return ValueOf(param.GetDynamicProperty<Int64>(kShipModel)); }
bool IsPartInUse(const ComputeUnitParam& param) { return ValueOf(param.GetDynamicProperty<Boolean>(kPartInUse)); }

// Parts that are not in use are included, so a caller that cares must filter them: the weight
// check does, the cabin binding does not. The comparison is by uid, as all the parts share one
// tid.
std::vector<Ref<Entity>> OtherParts(const Entity& part) {
  std::vector<Ref<Entity>> parts = TarnwickManager::Instance()->EntitiesOfKind(part.Tid());
  std::erase_if(parts, [&](const Ref<Entity>& other) { return other->Uid() == part.Uid(); });
  return parts;
}

// Sums what the parts in use carry and weigh. With a main ship that carries 100, modules of 40 and
// 60 leave 0 and pass, while 40 and 70 leave -10 and are refused.
class CUFShipCheckOverweight : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto mainType = param.RequireStaticValue<Tid>(role::SHIP_TYPE_MAIN);
    if (!IsPartInUse(param)) return Refuse(role::UNUSED);

    // The entity's own share is added here because OtherParts leaves it out.
    int64_t spareLoad = Buoyancy(ModelOf(param), mainType);
    for (const Ref<Entity>& part : OtherParts(*param.entity)) {
      // A part that is not in use neither carries nor weighs anything.
      if (!ValueOf(part->GetDynamicProperty<Boolean>(kPartInUse))) continue;
      spareLoad += Buoyancy(ValueOf(part->GetDynamicProperty<Int64>(kShipModel)), mainType);
    }
    return spareLoad >= 0 ? Success : Refuse(role::OVERWEIGHT);
  }

  /// A main ship carries, and a module weighs.
  static int64_t Buoyancy(Tid model, Tid mainType) {
    // The type decides which table holds the model's row, so it has to be known before either is
    // read. RequireRow on the wrong table would ask for a row that belongs to the other.
    const bool isMain = RequireRow<ShipInfoTable>(model).type.Contains(mainType);
    return isMain ? RequireRow<ShipMainInfoTable>(model).load_weight : -RequireRow<ShipModuleInfoTable>(model).weight;
  }
};
COMPUTE_UNIT(CUFShipCheckOverweight, ComputeUnitCode::F_SHIP_CHECK_OVERWEIGHT).Uses({kShipModel, kPartInUse});

/// Whether the part's deck holds all the buildings on it.
class CUFShipCheckSpaceEnough : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    // A part that is not in use and a deck that is too full give the same error id.
    const int64_t kNoSpace = ErrorId(role::SPACE_NOT_ENOUGH);
    if (!IsPartInUse(param)) return Fail(kNoSpace);
    const auto container = param.RequireStaticValue<Tid>(role::CONTAINER);

    int64_t taken = 0;
    for (const Uid building : ToPlain(param.entity->Entities())) taken += SpaceOf(building, container);
    const auto ship = ShipInfoTable::Get(ModelOf(param));
    // A full deck still passes: 12 taken of 12 is enough. A model without a row has a capacity of
    // 0, so it passes only if its buildings take no space.
    return taken <= (ship ? ship->board_capacity : 0) ? Success : Fail(kNoSpace);
  }

  // The space belongs to the capsule that a building came from, so the path goes from the building
  // to its capsule's uid, to the stack in the container, and to that stack's row. A building
  // without a capsule uid, stack or row takes 0, but the building's entity itself must exist.
  static int64_t SpaceOf(Uid buildingUid, Tid container) {
    const Ref<Entity> building = Require(TarnwickManager::Instance()->GetEntity(buildingUid), "one of its buildings");
    const auto capsuleUid = building->GetDynamicProperty<Int64>(DynamicPropertyCode::CAPSULE_RESOURCE_UID);
    const Ref<Resource> capsule =
        capsuleUid ? Inventory().GetResourceFromContainer(capsuleUid->Value(), container) : nullptr;
    const auto row = capsule ? ResourceSceneEditTable::Get(capsule->Tid()) : nullptr;
    return row ? row->space : 0;
  }
};
COMPUTE_UNIT(CUFShipCheckSpaceEnough, ComputeUnitCode::F_SHIP_CHECK_SPACE_ENOUGH).Uses({kShipModel, kPartInUse});

/// Gives a storage module the first cabin that no other part has.
class CUFShipBindResourceContainer : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    // Only a model with a row in the storage table can have a cabin; other modules fail here
    // before anything is changed.
    const auto storage = ShipModuleStorageTable::Get(ModelOf(param));
    if (!storage) return Fail();
    OrderedSet<Tid> taken;
    // Parts not in use count too, so a module that has been put away keeps its cabin. This part's
    // own cabin is not among those taken, so a second run may choose it again.
    for (const Ref<Entity>& part : OtherParts(*param.entity)) {
      taken.Add(ValueOf(param.GetDynamicProperty<Int64>(part, kCabin)));
    }

    for (const ResourceContainerTable& cabin : ResourceContainerTable::Get()) {
      if (cabin.type != ResourceContainerTypeCode::CABIN || taken.Contains(cabin.tid)) continue;
      // The table may list a cabin for which the inventory has no container. It is passed over,
      // because there would be nothing to give a capacity to.
      if (!Inventory().GetResourceContainer(cabin.tid)) continue;
      param.SetDynamicProperty(kCabin, cabin.tid);
      // The capacity comes from the module's model and not from the cabin, so the same cabin can
      // be larger or smaller depending on which module holds it.
      Inventory().SetContainerCapacity(cabin.tid, storage->capacity, /*ignoreNotUnlock=*/true);
      return Success;
    }
    return Fail();
  }
};
COMPUTE_UNIT(CUFShipBindResourceContainer, ComputeUnitCode::F_SHIP_BIND_RESOURCE_CONTAINER).Uses({kShipModel, kCabin});

class CUFShipBindResourceContainerEmpty : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto cabin = Inventory().GetResourceContainer(ValueOf(param.GetDynamicProperty<Int64>(kCabin)));
    // Having no cabin container is a plain failure, whereas a cabin with something in it gets a
    // refusal of its own.
    if (!cabin) return Fail();
    return cabin->Resources()->Count() == 0 ? Success : Refuse(role::NOT_EMPTY);
  }
};
COMPUTE_UNIT(CUFShipBindResourceContainerEmpty, ComputeUnitCode::F_SHIP_BIND_RESOURCE_CONTAINER_EMPTY).Uses({kCabin});

// Two places have to be bare, as decorations are not among the part's entities: they are resources
// in a container of their own, each with the uid of the part it stands on. That container is
// looked up only when the part has no entities.
class CUFShipNoBuilding : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const bool bare = param.entity->Entities()->Count() == 0 && !IsDecorated(param.entity->Uid());
    return bare ? Success : Refuse(role::EXIST_BUILDING);
  }

  static bool IsDecorated(Uid part) {
    const auto placed = Require(Inventory().GetResourceContainer(ResourceContainerCode::DECORATION), "the decorations");
    return std::ranges::any_of(placed->Resources()->Value(), [&](const Ref<Resource>& decoration) {
      return ValueOf(Cast<Int64>(decoration->GetExtra(ResourcePropertyCode::DECORATION_ENTITY_UID))) == part;
    });
  }
};
COMPUTE_UNIT(CUFShipNoBuilding, ComputeUnitCode::F_SHIP_NO_BUILDING);

/// Whether every other module stays joined to the main ship once this one is put away. It asks the ship on display.
class CUFShipNoRelied : public ComputeUnit {
  using Link = ShipLink;

  Status Run(ComputeUnitParam& param) override {
    const Uid leaving = param.entity->Uid();
    // One snapshot serves the whole check, so every search below walks the same set of links.
    const std::vector<Link> links = ShipLinks::Snapshot();
    // For a link of another module, toMain alone decides. A link of the leaving module strands
    // nothing if it goes to the main ship's base or has no partner; otherwise the partner must
    // find another way to the main ship.
    const auto strandsAModule = [&](const Link& link) {
      if (link.module != leaving) return !link.toMain;
      // Starting with the leaving module blocks every path through it. Suppose A is joined to the
      // base, B to A and C to B, each link listed from both ends. When B leaves, A still reaches
      // the base, but C leads only back to B, so the answer is a refusal. Each link needs a fresh
      // set, as the search marks what it visits.
      OrderedSet<Uid> visited{leaving};
      return !link.toMainBase && link.partner && !ReachesMainShip(*link.partner, links, visited);
    };
    if (std::ranges::any_of(links, strandsAModule)) return Refuse(role::EXIST_RELIED_SHIP);
    // Comes after the check, so a refused module is not reported as put away.
    ReportOnSuccess<ShipModuleLayoutEventReporter>({.eventType = DockAction::PutAway, .shipId = ModelOf(param)});
    return Success;
  }

  // Searches depth first along the links. Add must come first: it gives false for a module already
  // visited, which ends the recursion when modules are joined in a ring.
  static bool ReachesMainShip(Uid module, const std::vector<Link>& links, OrderedSet<Uid>& visited) {
    return visited.Add(module) && std::ranges::any_of(links, [&](const Link& link) {
             if (link.module != module) return false;
             return link.toMainBase || (link.partner && ReachesMainShip(*link.partner, links, visited));
           });
  }
};
COMPUTE_UNIT(CUFShipNoRelied, ComputeUnitCode::F_SHIP_NO_RELIED).Uses({kShipModel});

/// Changes the model for that of the next level, and stages the price.
class CUFShipMainUpgrade : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto& current = RequireRow<ShipMainInfoTable>(ModelOf(param));
    const auto models = ShipMainInfoTable::Get();
    // The next model is found by its level and not by its tid: from level 3 it is the first row
    // with level 4. At the top level there is none, and the upgrade fails.
    const auto next = std::ranges::find(models, current.level + 1, &ShipMainInfoTable::level);
    // Both checks come before the price is staged and the model changed, so a failed upgrade
    // leaves neither behind.
    if (!IsConditionOver(current.condition) || next == models.end()) return Fail();

    // The price is in the row of the level being left, not of the one being reached.
    CUResourcePackageParse::HandleByPackageTid(param, current.upgrade, /*toResource=*/false);
    param.SetDynamicProperty(kShipModel, next->tid);
    param.SetMemory(role::TID, next->tid);
    ReportOnSuccess<ShipUpgradeEventReporter>({.level = next->level});
    return Success;
  }
};
COMPUTE_UNIT(CUFShipMainUpgrade, ComputeUnitCode::F_SHIP_MAIN_UPGRADE).Uses({kShipModel});

/// Creates the entity that comes with the model.
class CUFShipEntityCreateAndBind : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto attached = ShipAttachEntityInfoTable::Get(ModelOf(param));
    if (!attached || !attached->properties || !attached->property_values) return Fail();
    // The new entity's kind comes from its flow's row, and is needed below to find the entity
    // again.
    const Tid kind = RequireRow<EntityFlowTable>(attached->flow_tid).entityTid;

    const Ref<PropertyMap> properties = PropertyMap::New();
    // Properties and values are paired by position, up to the end of the shorter list: three
    // properties with two values set only the first two.
    for (int i = 0; i < std::min(attached->properties.Count(), attached->property_values.Count()); ++i) {
      properties->SetItem(attached->properties[i], attached->property_values[i]);
    }
    if (!CreateEntity(attached->flow_tid, param, properties)) return Fail();
    const std::vector<Ref<Entity>> ofKind = TarnwickManager::Instance()->EntitiesOfKind(kind);
    if (ofKind.empty()) return Fail();
    // The creation is only tested for success, so the uid is taken from the last entity of the
    // kind. This relies on EntitiesOfKind listing the newest one last.
    param.SetDynamicProperty(DynamicPropertyCode::F_SHIP_RELATE_ENTITY_UID, ofKind.back()->Uid());
    return Success;
  }
};
COMPUTE_UNIT(CUFShipEntityCreateAndBind, ComputeUnitCode::F_SHIP_ENTITY_CREATE_AND_BIND)
    .Uses({kShipModel, DynamicPropertyCode::F_SHIP_RELATE_ENTITY_UID});

/// A friend's ship stays until its task is over. Each has its own words for that, so there is no error id.
class CUFShipFriendCheckPutAway : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto ship = FriendShipInfoTable::Get(ModelOf(param));
    if (!ship) return Fail();
    if (IsConditionOver(ship->condition_task_put_away)) return Success;
    // The message comes from the ship's own row and is shown here directly. Without a handler for
    // it the unit fails just the same, only with no text.
    if (IErrorHandler* dialog = GetExternalAction<IErrorHandler>()) {
      dialog->ShowText(LocalizationManager::Instance()->GetString(ship->error_text).value_or(""));
    }
    return Fail();
  }
};
COMPUTE_UNIT(CUFShipFriendCheckPutAway, ComputeUnitCode::F_SHIP_FRIEND_CHECK_PUT_AWAY).Uses({kShipModel});

// Reports a dock action and changes nothing. The action is fixed at declaration, so one class
// serves both building and repair; putting away is reported by CUFShipNoRelied, once its check has
// passed.
class DockReport : public ComputeUnit {
 public:
  explicit DockReport(DockAction action) : m_Action(action) {}

 private:
  Status Run(ComputeUnitParam& param) override {
    ReportOnSuccess<ShipModuleLayoutEventReporter>({.eventType = m_Action, .shipId = ModelOf(param)});
    return Success;
  }

  const DockAction m_Action;
};

ON_LOAD(DockReports) {
  using Code = ComputeUnitCode;
  DeclareUnit<DockReport>("CUFShipBuildForSdk", Code::F_SHIP_BUILD_FOR_SDK, DockAction::Place).Uses({kShipModel});
  DeclareUnit<DockReport>("CUFShipRepairForSdk", Code::F_SHIP_REPAIR_FOR_SDK, DockAction::Repair).Uses({kShipModel});
}

}  // namespace
}  // namespace rules::logic
