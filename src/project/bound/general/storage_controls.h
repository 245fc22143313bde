// The base of the controls that edit a list storage.
#pragma once

#include "binding/base/reactions.h"
#include "binding/provider/storage/storage.h"
#include "project/common.h"

namespace project {

/// Acts on the list storage that it is given.
class ListStorageControl : public Reaction<DataControl> {
  REFLECTED(ListStorageControl);

 protected:
  Weak<DPStorageForList> targetDataProvider;
};

}  // namespace project
