// What the server keeps about accounts and leaderboards. Only content reads these, by member name.
#pragma once

#include "rules/common.h"
#include "rules/structure/state_record.h"

namespace rules {

struct DSAccountData {
  Ref<String> X, Y;
  // ReadMembers and WriteMembers pair members with message fields by position, so the order of
  // such a list matters.
  RECORD_FIELDS(X, Y)
};
STATE_RECORD(DSAccount, account);

struct DSAccountInfoData {
  // As a map field its keys have to be int64, which is how ReadDictionary fetches them.
  Ref<Dictionary<int64_t, Int64>> Roles;
  Ref<List<Int64>> LastServers;
  RECORD_FIELDS(Roles, LastServers)
};
STATE_RECORD(DSAccountInfo, account_info);

struct DSDeviceData {
  Ref<String> Model, Label, Mac;
  RECORD_FIELDS(Model, Label, Mac)
};
STATE_RECORD(DSDevice, device);

struct DSTakeOverData {
  Ref<String> Identify;
  Ref<Int64> Time;
  RECORD_FIELDS(Identify, Time)
};
// A LocalRecord names no message, unlike the records declared with STATE_RECORD.
class DSTakeOver final : public LocalRecord<DSTakeOver, DSTakeOverData> {
  STRUCTURE(DSTakeOver)
};
STRUCTURE_ACCESSOR(DSTakeOver);

struct DSBillboardCacheKeyData {
  Ref<Int64> X, Y;
  RECORD_FIELDS(X, Y)
};
STATE_RECORD(DSBillboardCacheKey, billboard_cache_key);

struct DSBillboardCacheSingleData {
  Ref<Int64> X, Y;
  RECORD_FIELDS(X, Y)
};
STATE_RECORD(DSBillboardCacheSingle, billboard_cache_single);

struct DSBillboardCacheData {
  Ref<Int64> StartTime;
  // The element type is a record of its own, so it is declared above.
  Ref<List<DSBillboardCacheSingle>> Values;
  RECORD_FIELDS(StartTime, Values)
};
// Local as well, although its elements are records that have a message.
class DSBillboardCache final : public LocalRecord<DSBillboardCache, DSBillboardCacheData> {
  STRUCTURE(DSBillboardCache)
};
STRUCTURE_ACCESSOR(DSBillboardCache);

}  // namespace rules
