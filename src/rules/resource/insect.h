#pragma once

#include <mutex>
#include <unordered_set>

#include "orvanta/base/singleton.h"
#include "orvanta/resource/resource.h"
#include "rules/common.h"
#include "tarnwick/data_structure/entity.h"

namespace rules {

/// Remembers the insects that have been in the ship's recycling machine, so that one coming back from it is not
/// announced as a new catch. It follows the insect cases of the own ship from login on; the uids stay for the whole
/// process. Bookkeeping on the main thread; IsInsectRecycled from any thread.
class Insect : public SingletonOf<Insect> {
  REFLECTED(Insect);

 public:
  bool IsInsectRecycled(Uid uid) const;

 protected:
  void Initialize() override;
  void Shutdown() override;

 private:
  void OnEntity(const Ref<tarnwick::Entity>& entity);
  void Listen(const Ref<List<Resource>>& list);
  void Remember(const Ref<Resource>& resource);

  mutable std::mutex m_Lock;
  std::unordered_set<Uid> m_RecycledInsectUidList;
  std::vector<std::pair<Ref<tarnwick::PropertyMap>, Subscription>> m_DynamicPropAddCallBackMap;
  std::vector<std::pair<Ref<List<Resource>>, Subscription>> m_ResListItemAddCallBackMap;
  Subscription m_EntityAdd;
  bool m_Shut = false;
};

}  // namespace rules
