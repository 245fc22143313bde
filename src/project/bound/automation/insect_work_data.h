// Checks of an insect's work record: what each of its work positions names.
#pragma once

#include "project/common.h"

namespace rules {
class DSInsectWorkData;
}  // namespace rules

namespace project {

struct DSInsectWorkDataExtension {
  /// Whether position `index` is a resource container that exists; its tid, or 0.
  static bool ResContainerBuildingCheck(const DSInsectWorkData& workData, int32_t index, Tid& containerTid);
  /// Whether position `index` is a logic entity whose kind the work's flow row lists; its uid, or 0.
  static bool EntityBuildingCheck(const DSInsectWorkData& workData, int32_t index, Uid& entityUid);
};

}  // namespace project
