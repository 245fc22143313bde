// Every command and push of the protocol, once, for the client and the server. See docs/server/protocol.md.
#pragma once

// clang-format off

/// REQUEST(id, name, request message, reply message), or NOTICE(id, name, message) for one that is never answered.
#define PROTOCOL_COMMANDS(REQUEST, NOTICE) \
  REQUEST(1001, LoginDev, net_login, net_login_back) \
  REQUEST(1002, Login, net_login, net_login_back) \
  REQUEST(1003, TarnwickDo, net_tarnwick, net_tarnwick_back) \
  REQUEST(1004, LookupRoles, net_login, net_lookup_roles_back) \
  REQUEST(1005, DataSync, data_sync, data_sync_back) \
  REQUEST(1006, Servers, dev_lookup_servers, dev_lookup_servers_back) \
  REQUEST(1007, QueuingLookup, login_queuing_lookup, login_queuing_lookup_back) \
  REQUEST(1008, SceneSubDurability, net_scene_sub_durability, net_scene_sub_durability_back) \
  REQUEST(1009, ScenePickup, net_scene_pickup, net_scene_pickup_back) \
  REQUEST(1010, SceneGetInfo, net_scene_get_info, net_scene_get_info_back) \
  REQUEST(1011, SceneInteract, net_scene_interact, net_scene_interact_back) \
  REQUEST(1012, TalkOver, net_talk_over, net_talk_over_back) \
  NOTICE(1013, SceneSetPosition, net_scene_sprite_set_position) \
  REQUEST(1015, CounterAdd, net_counter_change, net_task_request_back) \
  REQUEST(1016, CounterReset, net_counter_change, net_task_request_back) \
  REQUEST(1017, TaskStart, net_task_request, net_task_request_back) \
  REQUEST(1018, TaskComplete, net_task_request, net_task_request_back) \
  REQUEST(1019, TaskCompleteInput, net_task_request, net_task_request_back) \
  REQUEST(1020, TaskOver, net_task_request, net_task_request_back) \
  REQUEST(1021, TaskGiveUp, net_task_request, net_task_request_back) \
  REQUEST(1022, TaskDelete, net_task_request, net_task_request_back) \
  REQUEST(1023, GiftGet, net_gift_code_get, net_gift_code_get_back) \
  REQUEST(1024, LookupServerCloseTime, net_login, net_lookup_server_close_time_back) \
  REQUEST(1025, NickNameChange, nick_name_change, nick_name_change_back) \
  NOTICE(1026, SceneRevertHp, net_scene_revert_hp) \
  REQUEST(1027, LookupRoleInfo, net_lookup_role_info, net_lookup_role_info_back) \
  REQUEST(1028, UpdateBillboardSodaSell, net_billboard_lookup, net_billboard_roles_info_for_soda_sell_back) \
  REQUEST(1029, UpdateBillboardLevel, net_billboard_lookup, net_billboard_roles_info_for_level_back) \
  REQUEST(1030, LookupRoleInfoExtension, net_lookup_role_info, net_lookup_role_info_extension_back) \
  REQUEST(1031, LookupShipBaseInfo, net_lookup_role_info, net_ship_base_info) \
  REQUEST(1032, SceneSubDurabilityForToolBall, net_scene_sub_durability, net_scene_sub_durability_back)

/// PUSH(id, name, message)
#define PROTOCOL_PUSHES(PUSH) \
  PUSH(2001, ResChange, net_res_change) \
  PUSH(2002, ReplaceAccount, net_device) \
  PUSH(2003, SceneResourceDrop, net_scene_resource_change) \
  PUSH(2004, CounterChangeAdd, net_counter_change) \
  PUSH(2005, CounterChangeReset, net_counter_change) \
  PUSH(2006, LoginQueuingOver, login_queuing_lookup_back) \
  PUSH(2007, TaskChange, net_task_change) \
  PUSH(2008, TarnwickChange, net_tarnwick_change) \
  PUSH(2009, LoginQueuingStart, login_queuing_lookup_back) \
  PUSH(2010, UnlockResChange, net_unlock_res_change) \
  PUSH(2011, UpdateRoleDataForFriendList, net_lookup_roles_info_back) \
  PUSH(2012, UpdateRoleDataForReferringList, net_lookup_roles_info_back) \
  PUSH(2013, SceneResourceRemove, net_scene_resource_remove)

// clang-format on
