#include "engine/scene/scene_object.h"
#include "orvanta/utility/routine_utility.h"
#include "project/ui/widgets/ignore_gray.h"
#include "project/ui/widgets/message_box.h"
#include "project/ui/widgets/slider_for_drag.h"

namespace project {

DESCRIBE(MessageBox, "Project.Runtime");
DESCRIBE_ENUM(MessageBox::MessageBoxResult, "Project.Runtime.MessageBox", Yes, No, Cancel);
DESCRIBE(SliderForDrag, "Project.Runtime.UI");
DESCRIBE(IgnoreGray, "Project.Runtime.UI");

/// Shows a mask that takes all touches, for a moment after its screen opens.
class InteractionRejection : public Component {
  REFLECTED(InteractionRejection);

  Weak<SceneObject> mask;
  /// In seconds, from the first frame that shows the screen: the frame that draws a screen for the first time may
  /// take longer than the moment itself.
  float time = 0.5f;

  void OnEnabled() override {
    if (!mask) return;
    mask->SetActive(true);
    RoutineUtility::DelayOneFrame(this, &Self::Hold, "InteractionRejection.OnEnable");
  }
  void Hold() {
    if (IsRunning()) RoutineUtility::DelaySecondRun(this, time, &Self::Release, "InteractionRejection.OnEnable");
  }
  void Release() {
    if (IsRunning() && mask) mask->SetActive(false);
  }
};

DESCRIBE(InteractionRejection, "Project.Runtime.UI").Field(FIELD(mask)).Field(FIELD(time));

// Marks for the tools that lay out the story book.

class StoryBookSeaAreaTemplateUITool : public Component {
  REFLECTED(StoryBookSeaAreaTemplateUITool);
};

DESCRIBE(StoryBookSeaAreaTemplateUITool, "Project.Runtime.UI");

class StoryBookStoryItemUITool : public Component {
  REFLECTED(StoryBookStoryItemUITool);
};

DESCRIBE(StoryBookStoryItemUITool, "Project.Runtime.UI");

}  // namespace project
