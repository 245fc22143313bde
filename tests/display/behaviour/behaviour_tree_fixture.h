// Trees grown in the test, of tasks that tell what they do as a story, one line a frame.
#pragma once

#include "display/behaviour/behaviour_manager.h"
#include "display/common.h"

#include "base/text/text.h"
#include "engine/assets/assets.h"
#include "support/engine/engine_test.h"
#include "support/engine/temp_content.h"

namespace display {

/// What the tasks told, and the flags that they check.
inline std::vector<std::string> s_Story;
inline std::map<std::string, bool> s_Flags;

inline void Tell(std::string line) { s_Story.push_back(std::move(line)); }

/// Its trees may name the tasks of test_tasks.cpp beside this, among the stock ones.
class BehaviourTreeTest : public EngineTest {
 protected:
  BehaviourTreeTest() {
    s_Story.clear();
    s_Flags.clear();
  }

  Ref<TreeAsset> WriteTree(std::string_view root, std::string_view variables = "{}") {
    const std::string name = Format("t{0}", ++m_Files);
    content.Write(name + ".tree", Format(R"({{"variables": {0}, "root": {1}}})", variables, root));
    return Assets::Require<TreeAsset>(name);
  }

  Ptr<BehaviourTree> Grow(std::string_view root, std::string_view variables = "{}",
                          const std::function<void(BehaviourTree&)>& prepare = {}) {
    const Ref<TreeAsset> asset = WriteTree(root, variables);
    const Ptr<SceneObject> object = SceneObject::Create(Format("Walker{0}", m_Files));
    return object->AddComponent<BehaviourTree>([&](BehaviourTree& tree) {
      tree.tree = asset;
      if (prepare) prepare(tree);
    });
  }

  /// What the tasks told since the last call, one line for each frame.
  static std::string Story() { return Join(std::exchange(s_Story, {}), " "); }

  TempContent content;
  int m_Files = 0;
};

}  // namespace display
