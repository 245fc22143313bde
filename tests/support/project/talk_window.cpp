/*
 * Prepares a talk form over a small set of talks, sprites and tasks. SetUp brings up the form
 * root, starts the game with the asset and form managers, opens the form and puts a scripted
 * action behind the talk manager.
 */
#include "support/project/talk_window.h"

#include "forms/form/form_manager.h"
#include "orvanta/asset/asset_manager.h"
#include "rules/talk/talk_manager.h"
#include "support/rules/scripted_talks.h"

namespace project {

std::string TalkWindowTest::BaseContent() const {
  // Talk 10 leads to 11, which branches into 12 and 14, both spoken by the player's sprite 9; only
  // 12 goes on, to 13. Sprite 1 connects to tasks 5, 6 and 7, but the talk row of 7 names sprite
  // 2.
  return GameLogicTest::BaseContent().append(R"(
table NpcTalkTable
  10  sprite=1 mode=TalkTypeCode.TALK_START next=[11]
  11  sprite=1 front=[10] next=[12, 14]
  12  sprite=9 front=[11] next=[13]
  13  sprite=1 front=[12]
  14  sprite=9 front=[11]
  20  sprite=1 mode=TalkTypeCode.TALK_CONTROL
  30  sprite=1 mode=TalkTypeCode.TALK_TASK
table SpriteTable
  1  type=SpriteTypeCode.NPC connect_task=[5, 6, 7]
  9  type=SpriteTypeCode.PLAYER
table TaskTable
  5  counter=[Catches] counter_value=[3]
  6
  7
table TaskConnectedTalkTable
  5  task_status=[TaskStatusTypeCode.NOT_COMPLETED] sprite=[1] start_talk=[30]
  6  task_status=[TaskStatusTypeCode.NOT_COMPLETED] sprite=[1] start_talk=[30]
  7  task_status=[TaskStatusTypeCode.NOT_COMPLETED] sprite=[2] start_talk=[30]
)");
}

void TalkWindowTest::SetUp() {
  content.Write("form_root.template", R"({"components": {"FormRoot": {}, "CanvasRaycaster": {}, "EventSystem": {}}})");
  AssetManager::InstantiateAsset("form_root");
  FormManager::LoadThroughAssetManager();
  std::vector<const TypeInfo*> services{&TypeOf<AssetManager>(), &TypeOf<FormManager>()};
  for (const TypeInfo* each : MoreServices()) services.push_back(each);
  StartGame(services);
  // The controller refers to its storage by the path "/Talk", so the child's name and that path
  // must change together.
  content.Write("talk.template", R"({"components": {"UI.Form": {}}, "children": {
      "Talk": {"components": {"DPStorageForInt64": {}}},
      "Controller": {"components": {"TalkController": {"currentTalkIdStorage": "/Talk"}}}}})");
  ASSERT_TRUE(FormManager::Open("talk"));
  Settle();
  // Talks end here, without a server to ask.
  TalkManager::ExternalAction = std::make_shared<ScriptedTalks>(TalkManager::ExternalAction);
}

}  // namespace project
