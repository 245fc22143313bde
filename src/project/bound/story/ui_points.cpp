// The points that drive forms and global variables, or pause.
#include "forms/form/form.h"
#include "forms/form/form_manager.h"
#include "forms/form/form_name.h"
#include "orvanta/timer/timer_manager.h"
#include "orvanta/utility/routine_utility.h"
#include "project/base/global_variable.h"
#include "project/bound/story/story_manager.h"
#include "project/bound/story/story_points.h"
#include "project/ui/main_form_visible_manager.h"

namespace project {

// Lets the story open, close and await forms, set a Boolean global variable, show or hide the main
// form, or pause. The story calls Do, which marks the point as running, acts, and reports Over to
// let the story go on. Points that wait for forms call their own Do again a frame later until
// their condition holds, while the pause leaves Over to a timer.
DESCRIBE(StoryPointFormOpen, "Project.Story.Point").Field(FIELD(formTemplate));
DESCRIBE(StoryPointFormClose, "Project.Story.Point").Field(FIELD(formName));
DESCRIBE(StoryPointFormWaitOpen, "Project.Story.Point").Field(FIELD(formTemplate));
DESCRIBE(StoryPointFormWaitAllPopupFormClose, "Project.Story.Point");
DESCRIBE(StoryPointGlobalVariableBool, "Project.Story.Point").Field(FIELD(variableId)).Field(FIELD(value));
DESCRIBE(StoryPointMainFormVisible, "Project.Story.Point").Field(FIELD(visible));
DESCRIBE(StoryPointWait, "Project.Story.Point").Field(FIELD(time));

namespace {

// A form that the manager does not know counts as not open.
bool IsOpen(const std::string& name) {
  const Ptr<Form> form = FormManager::GetForm(name);
  return form && form->IsOpen();
}

}  // namespace

void StoryPointFormOpen::Do() {
  SetIsRunning(true);
  // Opening is asynchronous and the point does not wait for it; a StoryPointFormWaitOpen after it
  // does. A form that is already open is not opened again.
  if (!formTemplate.empty() && !IsOpen(formTemplate)) FormManager::OpenAsync(formTemplate);
  Over();
}

void StoryPointFormClose::Do() {
  FormManager::Close(FormNameOfTemplate(formName), false);
  SetIsRunning(true);
  Over();
}

void StoryPointFormWaitOpen::Do() {
  SetIsRunning(true);
  // An empty template leaves nothing to wait for, so the point is over at once.
  if (!formTemplate.empty() && !IsOpen(formTemplate)) {
    RoutineUtility::DelayOneFrame(this, [this] { Do(); }, "StoryPointFormWaitOpen.Do");
    return;
  }
  Over();
}

// Also asked by StoryPointTimeline::Do, which holds its timeline back while this is true.
bool StoryPointFormWaitAllPopupFormClose::HasPopupForm() {
  // Integer division sorts layers into bands. If the capacity were 100 and the default layer 200,
  // the band would be 2: a visible open form on layer 250 counts by its layer, one on 350 only if
  // it closes on scene change, and one on 150 never.
  const int32_t band = FormManager::DefaultLayer / FormManager::LAYER_CAPACITY;
  for (const Ptr<Form>& form : FormManager::AllForms()) {
    const int32_t layer = form->Layer();
    if (form->IsOpen() && layer >= FormManager::DefaultLayer &&
        (layer / FormManager::LAYER_CAPACITY == band || form->CloseOnSceneChange()) && form->IsVisible()) {
      return true;
    }
  }
  return false;
}

void StoryPointFormWaitAllPopupFormClose::Do() {
  SetIsRunning(true);
  if (HasPopupForm()) {
    RoutineUtility::DelayOneFrame(this, [this] { Do(); }, "StoryPointFormWaitAllPopupFormClose.Do");
    return;
  }
  Over();
}

void StoryPointGlobalVariableBool::Do() {
  SetIsRunning(true);
  if (const auto variable = As<Boolean>(GlobalVariable::GetVariable(variableId))) {
    variable->SetValue(value);
  } else {
    // The mistake is logged and the story goes on, rather than hanging at this point.
    Log::Error("There is no variable {0}, or it is no Boolean", variableId);
  }
  Over();
}

void StoryPointMainFormVisible::Do() {
  SetIsRunning(true);
  const Ptr<MainFormVisibleManager> main = MainFormVisibleManager::Instance();
  const Ptr<StoryManager> story = StoryManager::Instance();
  if (main && story) {
    if (visible) {
      // The story manager stands as a monitor for as long as the main form is to be hidden, so a
      // point that hides needs a later one that shows.
      main->RemoveMonitor(story);
    } else {
      main->AddMonitor(story);
    }
  }
  Over();
}

void StoryPointWait::Do() {
  SetIsRunning(true);
  // Over is called from the timer alone, so the point keeps running until it fires.
  TimerManager::Add(this, time, 0, 1, [this](uint32_t) { Over(); }, "StoryPointWait.Do");
}

}  // namespace project
