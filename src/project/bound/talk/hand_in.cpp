// The hand-in form of the talk window: the player gives a task the resources that it asks for.
#include "binding/base/value_types.h"
#include "binding/renderer/task.h"
#include "engine/frame/routine.h"
#include "forms/form/form.h"
#include "forms/form/form_manager.h"
#include "orvanta/task/task_inputs.h"
#include "orvanta/task/task_manager.h"
#include "project/base/error_handler.h"

namespace project {

/// Hands the task's inputs in, and closes the form that it stands in once the task holds them, which the talk window
/// takes as its cue to go on. Without what the task asks for, it says so and leaves the form open; so does a refusal
/// of the server, and a click while a hand-in is on its way does nothing.
class DRTaskHandIn : public TaskRenderer {
  REFLECTED(DRTaskHandIn);

 public:
  /// Shown when the bag lacks some of what the task asks for.
  Input<String> lackingText;

 private:
  void ActOn(Tid taskTid, Uid taskUid) override {
    const Ptr<TaskManager> tasks = TaskManager::Instance();
    if (!tasks || m_Asking) return;
    if (tasks->IsCompleteInputOrOver(taskTid)) return CloseOwnForm();
    if (!TaskInputs::Enough(std::array{taskTid})) {
      if (std::string text = lackingText.Or(""); !text.empty()) ErrorHandler::ShowError(std::move(text));
      return;
    }
    m_Asking = true;
    tasks->AsyncCompleteInput({this,
                               [this, taskTid](bool taken) {
                                 m_Asking = false;
                                 if (taken) StartRoutine(CloseOnceHeld(taskTid));
                               }},
                              taskTid, taskUid);
  }

  /// The server's yes may come before the change that it pushes: the talk goes on only once the task has changed.
  Routine CloseOnceHeld(Tid taskTid) {
    for (Ptr<TaskManager> tasks = TaskManager::Instance(); tasks; tasks = TaskManager::Instance()) {
      if (tasks->IsCompleteInputOrOver(taskTid)) {
        CloseOwnForm();
        co_return;
      }
      co_await Wait::NextFrame();
    }
  }

  void CloseOwnForm() {
    if (const Ptr<Form> form = FindInParents<Form>(Inactive::Include); form && form->IsOpen()) {
      FormManager::Close(form->Name());
    }
  }

  bool m_Asking = false;
};
DESCRIBE(DRTaskHandIn, "Project.Tarnwick.DataRenderer").Field(FIELD(lackingText));

}  // namespace project
