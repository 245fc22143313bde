/*
 * Adds the operations that differ between the two locked collections, each handing WithUids a
 * lambda that runs while the lock is held.
 */
#include "rules/base/visited_entities.h"

namespace rules {

bool VisitedEntities::UidSet::Add(Uid uid) {
  return WithUids([uid](OrderedSet<Uid>& uids) { return uids.Add(uid); });
}

void VisitedEntities::UidMap::Set(Uid uid, Tid containerTid) {
  WithUids([=](OrderedMap<Uid, Tid>& uids) { uids.Set(uid, containerTid); });
}

Tid VisitedEntities::UidMap::Get(Uid uid) const {
  return WithUids([uid](const OrderedMap<Uid, Tid>& uids) { return uids.GetOr(uid, 0); });
}

}  // namespace rules
