// The controller of the talk window: which line it shows, and how the player goes through a talk.
#pragma once

#include "binding/provider/storage/storage.h"
#include "binding/renderer/renderer.h"
#include "display/audio/sound_components.h"
#include "project/common.h"
#include "project/talk_window/talk_printer.h"

namespace project {

/// Holds the talk line that the window shows, enters a chain, goes on when the player does, jumps to a chosen option's
/// talk and closes the window when nothing is left to say. There is one; the window's bindings read the line from
/// `currentTalkIdStorage`. Main thread.
class TalkController : public Component {
  REFLECTED(TalkController);

 public:
  Weak<DPStorageForInt64> currentTalkIdStorage;
  /// The window's printer, for the widgets that wait for the line to be printed.
  Weak<DataRenderer> printerEffect;
  /// Optional: a Boolean that says the window was opened for a forced talk.
  Weak<DataProvider> isForceTalkProvider;
  /// Optional: played when a line becomes current.
  Weak<SoundEmitter> audioEvent;

  /// The live controller, or none.
  static Ptr<TalkController> Instance() { return s_Instance; }
  /// Whether the talk window is showing: its controller is enabled on an active object.
  static bool IsShowing() {
    const Ptr<TalkController> controller = s_Instance;
    return controller && controller->IsRunning();
  }
  /// With each talk that a controller tried to finish, whether or not it could.
  static inline Event<int64_t> OverTalkCallBack;

  int64_t GetCurrentTalk() const { return m_CurrentTalkId; }
  /// The printer of the window; none when it has none, or `printerEffect` is no printer.
  ITalkPrinter* Printer() const { return dynamic_cast<ITalkPrinter*>(printerEffect.Get()); }
  /// The printer of the live controller's window.
  static ITalkPrinter* InstancePrinter() {
    const Ptr<TalkController> controller = s_Instance;
    return controller ? controller->Printer() : nullptr;
  }
  bool IsForceTalk() const;
  /// Whether the current line is followed by the player's options.
  bool IsOptionsExist() const;

  /// The character's start talk; without one the window closes and the answer is false.
  bool EnterStartTalkId(int64_t spriteId);
  /// The character's general talk; without one the window closes and the answer is false.
  bool EnterGeneralStartTalk(int64_t spriteId);
  /// The talk that the character opens for the task; without one the answer is false and the window stays.
  bool EnterTaskStartTalk(int64_t spriteId, int64_t taskId);
  /// A forced talk; 0 closes the window.
  void EnterNPCActivatedTalk(int64_t targetTalkId);

  /// Finishes the current line and shows the character's next one.
  void NextTalk();
  /// Finishes the current line, or the given one, and shows the target talk; a failure closes the window.
  void EnterTargetTalk(int64_t targetTalkId);
  void EnterTargetTalk(int64_t currentTalk, int64_t targetTalkId);
  /// Finishes the current line, and nothing more.
  void OverTalk();
  /// Closes, at the end of the frame, the window that holds the controller.
  void FormClose();

  /// Whether the talk is spoken by the player: an option.
  static bool IsPlayerLine(int64_t talkId);

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnDestroyed() override;

 private:
  void SetCurrent(int64_t talkId);
  void PlayAudio();
  /// Makes the line the current one, with its sound.
  void ShowLine(int64_t talkId);
  bool EnterChain(int64_t talkId, bool audioAlways);
  void OnOver(int64_t talkId, bool ok);
  void OnTargetOver(int64_t talkId, bool ok, int64_t targetTalkId);
  void FinishLastLine();
  void OnLoginChanged();

  int64_t m_CurrentTalkId = 0;
  /// The last line that the player finished in this window; closing it on that line finishes nothing twice.
  int64_t m_FinishingTalkId = 0;
  Subscription m_Login;
  static inline Weak<TalkController> s_Instance;
};

}  // namespace project
