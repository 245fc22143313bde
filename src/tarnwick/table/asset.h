#pragma once

#include "tarnwick/common.h"
#include "tarnwick/external_action/external_action.h"
#include "tarnwick/table/decoded_table.h"

namespace tarnwick {

/// Where tables come from.
class IAsset : public virtual IExternalAction {
 public:
  using OnDecoded = std::function<void(DecodedTable)>;

  /// Decodes the table file into rows of `rowType`. `callback` may run later, and on another thread.
  virtual void LoadTableData(std::string_view assetName, const ColumnType& rowType, OnDecoded callback) = 0;
};

}  // namespace tarnwick
