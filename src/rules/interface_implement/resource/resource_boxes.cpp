// The game's three kinds of box.
#include <numeric>

#include "base/system/random.h"
#include "orvanta/resource/resource_box.h"
#include "rules/common.h"
#include "rules/table/container.schema.h"
#include "rules/table/resource.schema.h"

namespace rules {

/// Gives all of its entries.
class ResourceBoxAll : public ResourceBox {
  REFLECTED(ResourceBoxAll);

  Tid ResourceType() const override { return ResourceTypeCode::BOX_ALL; }
  bool Run(Tid resourceTid, int level, const Any& param) override {
    const auto row = BoxAllTable::Get(resourceTid);
    // A box marked manual_unpack runs only at level 0. The refusal comes before anything is added,
    // so false means that nothing was given.
    if (!row || (level > 0 && row->manual_unpack)) return false;
    for (int i = 0; i < row->resource.Count(); ++i) AddResource(row->resource[i], row->count[i], level, param);
    return true;
  }
};

/// Gives the entry that the player chose: the parameter is its index, an int32_t.
class ResourceBoxAny : public ResourceBox {
  REFLECTED(ResourceBoxAny);

  Tid ResourceType() const override { return ResourceTypeCode::BOX_ANY; }
  bool Run(Tid resourceTid, int level, const Any& param) override {
    // An index held as another type, such as int64_t, is not converted: it counts as no choice,
    // and the box refuses.
    const int32_t* choice = param.TryGet<int32_t>();
    const auto row = BoxAnyTable::Get(resourceTid);
    // Every check precedes the indexing. Above level 0 this box refuses whatever the parameter is.
    if (level > 0 || !choice || !row || *choice < 0 || *choice >= row->resource.Count()) return false;
    AddResource(row->resource[*choice], row->count[*choice], level, param);
    return true;
  }
};

/// Gives one entry, drawn by weight; the first when nothing has weight.
class ResourceBoxRandom : public ResourceBox {
  REFLECTED(ResourceBoxRandom);

  Tid ResourceType() const override { return ResourceTypeCode::BOX_RANDOM; }
  bool Run(Tid resourceTid, int level, const Any& param) override {
    const auto row = BoxRandomTable::Get(resourceTid);
    if (!row || (level > 0 && row->manual_unpack)) return false;
    // A box without entries counts as run. Draw would return 0 here, which is no valid index.
    if (row->resource.empty()) return true;
    const int drawn = Draw(row->weight);
    AddResource(row->resource[drawn], row->count[drawn], level, param);
    return true;
  }

  // Walks the weights, taking each off the point until the point falls inside one. With {2, 3, 5}
  // the point 4 passes the first, becomes 2, and 2 < 3 gives index 1. An entry of weight 0 is
  // never hit in the loop.
  static int Draw(const TableArray<int64_t>& weights) {
    int64_t point = Random::Shared().Int64(0, std::reduce(weights.begin(), weights.end()));
    for (int i = 0; i < weights.Count(); ++i) {
      if (point < weights[i]) return i;
      point -= weights[i];
    }
    return 0;
  }
};

DESCRIBE(ResourceBoxAll, "Project.InterfaceImplement.Resource");
DESCRIBE(ResourceBoxAny, "Project.InterfaceImplement.Resource");
DESCRIBE(ResourceBoxRandom, "Project.InterfaceImplement.Resource");

}  // namespace rules
