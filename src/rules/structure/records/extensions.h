// The wrappers. Game code holds the collections themselves and rarely needs this file; content names a wrapper to say
// which collection it means.
#pragma once

#include "rules/common.h"
#include "rules/structure/extension.h"
#include "rules/structure/records/account.h"
#include "rules/structure/records/creatures.h"
#include "rules/structure/records/entities.h"
#include "rules/structure/records/orders.h"
#include "rules/structure/records/player.h"
#include "rules/structure/records/resources.h"
#include "rules/structure/records/tasks.h"
#include "rules/structure/records/vectors.h"

namespace rules {

/// DO(class, message, collection)
#define PROJECT_FOR_EACH_EXTENSION(DO)                                                                               \
  DO(DSExtensionAnyValueArray, any_value_array, List<DSAnyValue>)                                                    \
  DO(DSExtensionIntAnyValueMap, int_any_value_map, Dictionary<int64_t, DSAnyValue>)                                  \
  DO(DSExtensionBoolArray, bool_array, List<Boolean>)                                                                \
  DO(DSExtensionIntArray, int_array, List<Int64>)                                                                    \
  DO(DSExtensionFloatArray, float_array, List<Double>)                                                               \
  DO(DSExtensionStringArray, string_array, List<String>)                                                             \
  DO(DSExtensionIntMap, int_map, Dictionary<int64_t, Int64>)                                                         \
  DO(DSExtensionIntBoolMap, int_bool_map, Dictionary<int64_t, Boolean>)                                              \
  DO(DSExtensionIntFloatMap, int_float_map, Dictionary<int64_t, Double>)                                             \
  DO(DSExtensionIntStringMap, int_string_map, Dictionary<int64_t, String>)                                           \
  DO(DSExtensionIntBoolArrayMap, int_bool_array_map, Dictionary<int64_t, List<Boolean>>)                             \
  DO(DSExtensionIntIntArrayMap, int_int_array_map, Dictionary<int64_t, List<Int64>>)                                 \
  DO(DSExtensionIntIntBoolMapMap, int_int_bool_map_map, Dictionary<int64_t, Dictionary<int64_t, Boolean>>)           \
  DO(DSExtensionIntIntMapMap, int_int_map_map, Dictionary<int64_t, Dictionary<int64_t, Int64>>)                      \
  DO(DSExtensionIntMapArray, int_map_array, List<Dictionary<int64_t, Int64>>)                                        \
  DO(DSExtensionIntVector2Map, int_vector2_map, Dictionary<int64_t, DSVector>)                                       \
  DO(DSExtensionIntVector2IntMap, int_vector2_int_map, Dictionary<int64_t, DSVectorInt>)                             \
  DO(DSExtensionIntVector3Map, int_vector3_map, Dictionary<int64_t, DSVector3>)                                      \
  DO(DSExtensionIntVector3IntMap, int_vector3_int_map, Dictionary<int64_t, DSVector3Int>)                            \
  DO(DSExtensionIntVector2sMap, int_vector2s_map, Dictionary<int64_t, List<DSVector>>)                               \
  DO(DSExtensionIntVector2IntsMap, int_vector2_ints_map, Dictionary<int64_t, List<DSVectorInt>>)                     \
  DO(DSExtensionIntVector3sMap, int_vector3s_map, Dictionary<int64_t, List<DSVector3>>)                              \
  DO(DSExtensionIntVector3IntsMap, int_vector3_ints_map, Dictionary<int64_t, List<DSVector3Int>>)                    \
  DO(DSExtensionResources, resources, List<Resource>)                                                                \
  DO(DSExtensionIntResourceMap, int_resource_map, Dictionary<int64_t, Resource>)                                     \
  DO(DSExtensionResourceContainerMap, resource_container_map, Dictionary<int64_t, DSResourceContainer>)              \
  DO(DSExtensionCurrencyContainerMap, currency_container_map, Dictionary<int64_t, DSResourceCurrencyContainer>)      \
  DO(DSExtensionSceneResources, scene_resources, List<DSSceneResource>)                                              \
  DO(DSExtensionSceneResourcesMap, scene_resources_map, Dictionary<int64_t, List<DSSceneResource>>)                  \
  DO(DSExtensionTaskMap, task_map, Dictionary<int64_t, List<DSTask>>)                                                \
  DO(DSExtensionEntityMap, entity_map, Dictionary<int64_t, DSEntity>)                                                \
  DO(DSExtensionBuffArray, buff_array, List<Buff>)                                                                   \
  DO(DSExtensionBuffArrayArray, buff_array_array, List<List<Buff>>)                                                  \
  DO(DSExtensionLetters, letters, List<DSLetter>)                                                                    \
  DO(DSExtensionServerNoticeInfo, server_notice_info, Dictionary<int64_t, DSServerNotice>)                           \
  DO(DSExtensionServerEqualizeInfo, server_equalize_info, Dictionary<int64_t, DSServerEqualize>)                     \
  DO(DSExtensionTrackers, trackers, List<DSTracker>)                                                                 \
  DO(DSExtensionCuttingEdgeTechnologyMap, cutting_edge_technology_map, Dictionary<int64_t, DSCuttingEdgeTechnology>) \
  DO(DSExtensionCultivateSlotAnimMap, cultivate_slot_anim_map, Dictionary<int64_t, DSAnimal>)                        \
  DO(DSExtensionExpressIndexOrderMap, express_index_order_map, Dictionary<int64_t, DSExpressOrder>)                  \
  DO(DSExtensionSellTasklines, sell_tasklines, List<DSSellTaskline>)

// The collection is taken as a variadic argument because the preprocessor splits at commas outside
// parentheses: Dictionary<int64_t, Int64> arrives as two arguments, and __VA_ARGS__ joins them
// again. The alias gives each wrapper's data a name in the style of the records, so
// DSExtensionIntMapData is the Data of DSExtensionIntMap, although that struct comes from the
// DSExtension template and is not written out by hand.
#define PROJECT_DECLARE_EXTENSION(Class, message, ...)         \
  MESSAGE_STRUCTURE(Class, message, DSExtension, __VA_ARGS__); \
  using Class##Data = Class::Data;
// Declares one wrapper for each row. The helper macro is dropped afterwards, but the list stays
// defined because extensions.cpp expands it again to define the same classes, so a new row serves
// both places. A row needs its element type from one of the headers included above, and a message
// whose first field mirrors the collection. Where the elements are collections too, each is a
// message of one field: in DSExtensionIntIntArrayMap, the entry 7 to [1, 2] holds under key 7 a
// message whose first field repeats 1 and 2.
PROJECT_FOR_EACH_EXTENSION(PROJECT_DECLARE_EXTENSION)
#undef PROJECT_DECLARE_EXTENSION

}  // namespace rules
