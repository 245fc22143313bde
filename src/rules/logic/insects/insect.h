// An insect is a resource with two records among its extras: its own values, and its work. See docs/game/insects.md.
#pragma once

#include "rules/common.h"
#include "rules/logic/base/game_unit.h"
#include "rules/structure/records/creatures.h"

namespace rules::logic {

/// G_INSECT_COLLABORATOR_MAP: by an insect's uid, the uids of those that help it.
using CollaboratorMap = Dictionary<int64_t, List<Int64>>;

/// In the insect containers; else none.
Ref<Resource> FindInsect(Uid insectUid);
/// None without the insect, or unless the extra is such a record.
Ref<DSInsectData> InsectDataOf(Ptr<const Resource> insect);
Ref<DSInsectWorkData> InsectWorkOf(Ptr<const Resource> insect);

// These fail the step instead. The members live as long as the insect.
Ref<Resource> RequireInsect(const ComputeUnitParam& param, Role input);
const DSInsectDataData& RequireInsectData(Ptr<const Resource> insect);
const DSInsectWorkDataData& RequireInsectWork(Ptr<const Resource> insect);

}  // namespace rules::logic
