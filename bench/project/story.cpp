/*
 * Times one scene pass of the story manager with 1,000 stories loaded and with 100, and gives the
 * ratio of the two. The stories are generated as JSON text, installed as a table and loaded
 * through the manager's static calls, while the pass itself runs on one manager object that serves
 * both sizes. The characters and their placements are built once beforehand, so the number of
 * stories is what differs between the sides.
 */
#include "engine/scene/scene_object.h"
#include "project/bound/story/story_manager.h"
#include "project/bound/story/story_npc.h"
#include "project/common.h"
#include "rules/table/islands.schema.h"
#include "rules/table/story.schema.h"
#include "rules/table/tasks.schema.h"
#include "support/engine/engine_test.h"
#include "support/figure.h"
#include "support/tarnwick/tables.h"

namespace project {
namespace {

/// `count` stories, each a sequence bound to the scene whose characters it places, and one that waits for its task.
void LoadStories(int count) {
  std::string text = "{";
  for (int tid = 1; tid <= count; ++tid) {
    // The remainder keeps the character within the fifty that the figure makes, however many
    // stories there are: story 49 places npc 50, and story 50 places npc 1 again.
    const std::string character =
        R"({"customType": "Project.Story.Point.StoryPointNpcTransform", "parameters": {"npc": ")" +
        ToText(tid % 50 + 1) + R"(", "scene": "0"}})";
    const std::string state =
        R"({"customType": "Project.Story.Point.StoryPointTaskState", "parameters": {"scene": "0"}})";
    const std::string child =
        R"({"customType": "Project.Story.Point.StoryPointTaskChild", "parameters": {"taskId": ")" + ToText(tid) +
        R"("}})";
    text += std::string(tid > 1 ? "," : "") + "\"" + ToText(tid) + "\": {\"tid\": " + ToText(tid) + ", \"nodes\": [[" +
            state + "," + character + "," + character + "],[" + child + "," + character + "]]}";
  }
  InstallTable<StoryTable>(text + "}");
  // The figure loads different counts in one process, so what an earlier count loaded is reset
  // before the new table is read.
  StoryManager::ResetStory();
  StoryManager::LoadStory();
}

FIGURE("story.scene", 13) {
  InstallTable<TaskInfoTable>("{}");
  InstallTable<IslandTable>("{}");
  // Fifty characters with a placement for each of ten tasks.
  const Ptr<SceneObject> container = SceneObject::Create("Characters");
  for (int npc = 1; npc <= 50; ++npc) {
    const Ptr<SceneObject> holder = SceneObject::Create("Npc", container);
    holder->AddComponent<StoryNpcTransform>()->npc = npc;
    for (int task = 1; task <= 10; ++task)
      SceneObject::Create("At", holder)->AddComponent<StoryNpcTransformChild>()->task = task;
  }
  const Ptr<StoryManager> manager = SceneObject::Create("Story")->AddComponent<StoryManager>();
  const Ptr<Component> player = SceneObject::Create("Player")->GetTransform();
  StepFrames();
  const auto passOver = [&](int count) {
    LoadStories(count);
    // Building the text and loading the stories happen before the clock starts, so their cost,
    // which also grows with the count, stays out of the ratio.
    return RunningSeconds([&] { manager->ScenePass(player); });
  };
  return RatioOfTimes([&] { return passOver(1'000); }, [&] { return passOver(100); });
}

}  // namespace
}  // namespace project
