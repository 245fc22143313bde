// The printer of the talk window and of other screens: a localized string shown letter by letter.
#pragma once

#include "binding/renderer/renderer.h"
#include "engine/frame/routine.h"
#include "project/common.h"
#include "project/talk_window/talk_printer.h"

namespace toolkit {
class RichTextUI;
}

namespace tarnwick {
template <class T>
class DPStorageFor;
}

namespace project {

/// Prints its string into a rich text, by typing or by fading the letters in, and pauses after the end of a sentence.
/// Chinese texts print slowly and can be sped up; others print fast, and a speed-up completes them. Main thread.
class DRRichTextUITypePrinterEffectForString : public RendererOf<String>, public ITalkPrinter {
  REFLECTED(DRRichTextUITypePrinterEffectForString);

 public:
  enum class PrinterType { TypeWriter = 0, FadeIn = 1 };
  using PrinterState = TalkPrinterState;

  /// A change of its value prints again.
  binding::Input<> textTidProvider;
  Weak<toolkit::RichTextUI> targetText;
  PrinterType printerType = PrinterType::TypeWriter;
  /// Characters per second in Chinese.
  int64_t printerSpeedDefault = 10;
  int64_t printerSpeedAccelerated = 50;
  /// Characters per second in every other language.
  int64_t printerSpeedAlfabeto = 500;
  /// Seconds after the end of a sentence; typing only.
  float pauseTime = 0.2f;
  /// The character steps over which a letter fades in; not 0.
  int64_t fadeRange = 5;
  /// Character steps after the last letter before the print is complete; typing only.
  int64_t completedDelay = 0;
  bool completedFlag = false;
  /// Whether the whole text shows.
  Weak<binding::DPStorageFor<Boolean>> completedStorage;

  /// Raised with the new state on every change.
  Event<PrinterState> OnStateChange;

  PrinterState State() const override { return m_State; }
  Event<PrinterState>& StateChanged() override { return OnStateChange; }
  void SetState(PrinterState state);

  /// Chinese: the faster speed until the print ends. Otherwise the whole text at once.
  void AcceleratePrinter() override;
  bool IsAccelerated() const override { return m_PrinterSpeed == printerSpeedAccelerated; }
  /// Shows the whole text of a print that is running.
  void CompletePrinter() override;

  /// The sentence ends that a pause follows.
  static bool IsSeparator(char32_t code);
  /// Whether the current language is one of the Chinese ones.
  static bool IsChinese();
  /// The speed of the current language.
  int64_t BaseSpeed() const;
  int64_t PrinterSpeed() const { return m_PrinterSpeed; }
  const std::optional<std::string>& Text() const { return m_Text; }

 protected:
  void Initialize() override;
  void Execute() override;
  void OnDisabled() override;

 private:
  void PrintText(std::string text);
  void StartFade(int64_t print);
  void EndPrint(bool showAll);
  void StopRoutine();
  float SecondsPerCharacter() const;
  Routine TypeWriterRoutine();
  Routine FadeRoutine();

  std::optional<std::string> m_Text;
  int64_t m_PrinterSpeed = 0;
  RoutineHandle m_PrinterRoutine;
  PrinterState m_State = PrinterState::Completed;
  /// Counts the prints, so that a fade that was put off starts only for its own.
  int64_t m_Print = 0;
};

}  // namespace project
