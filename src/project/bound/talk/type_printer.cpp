/*
 * Prints a parsed rich text letter by letter, either by raising the count of visible characters or
 * by raising each letter's alpha. Execute puts the text into the target and hands it to PrintText,
 * which starts a typing routine at once or a fade one frame later; both routines finish through
 * EndPrint. Listeners follow m_State through SetState, while m_Print tells a put-off fade whether
 * its print is still the current one. A new text, a speed-up or disabling can cut a print short.
 */
#include "project/bound/talk/type_printer.h"

#include "binding/provider/storage/storage.h"
#include "engine/frame/frame.h"
#include "orvanta/localization/localization_manager.h"
#include "orvanta/utility/base_utility.h"
#include "orvanta/utility/routine_utility.h"
#include "toolkit/text/rich_text_tags.h"
#include "toolkit/text/rich_text_ui.h"

namespace project {

using PrinterState = DRRichTextUITypePrinterEffectForString::PrinterState;
using PrinterType = DRRichTextUITypePrinterEffectForString::PrinterType;

void DRRichTextUITypePrinterEffectForString::SetState(PrinterState state) {
  if (m_State == state) return;
  m_State = state;
  OnStateChange.Raise(state);
}

// The full-width comma U+FF0C counts as well, whereas the ASCII comma does not.
bool DRRichTextUITypePrinterEffectForString::IsSeparator(char32_t code) {
  switch (code) {
    case U'!':
    case U'.':
    case U'?':
    case U'\u2026':
    case U'\u3002':
    case U'\uFF01':
    case U'\uFF0C':
    case U'\uFF1F':
      return true;
    default:
      return false;
  }
}

bool DRRichTextUITypePrinterEffectForString::IsChinese() {
  const Ptr<LocalizationManager> localization = LocalizationManager::Instance();
  const LocalizationLanguage language = localization ? localization->Language() : LocalizationLanguage::Unspecified;
  return language == LocalizationLanguage::ChineseSimplified || language == LocalizationLanguage::ChineseTraditional;
}

int64_t DRRichTextUITypePrinterEffectForString::BaseSpeed() const {
  return IsChinese() ? printerSpeedDefault : printerSpeedAlfabeto;
}

// SecondsPerCharacter is read anew on every frame, so a new speed takes hold in the routine
// already running; EndPrint puts the base speed back.
void DRRichTextUITypePrinterEffectForString::AcceleratePrinter() {
  if (IsChinese()) {
    m_PrinterSpeed = printerSpeedAccelerated;
  } else {
    CompletePrinter();
  }
}

void DRRichTextUITypePrinterEffectForString::CompletePrinter() {
  if (m_State != PrinterState::Printing) return;
  // Set before EndPrint, whose own SetState then does nothing, so listeners hear Completed once.
  // It also keeps a fade still waiting for its frame from starting.
  SetState(PrinterState::Completed);
  StopRoutine();
  EndPrint(true);
}

void DRRichTextUITypePrinterEffectForString::Initialize() {
  if (const Ptr<toolkit::RichTextUI> text = targetText) text->SetText("");
  RendererOf<String>::Initialize();
  // Two lines may say the same: the next line's id prints its text anew.
  if (textTidProvider.Value()) Watch(textTidProvider);
  // The field starts at 0, at which no letter would ever fall due, and EndPrint sets it only once
  // a print has ended.
  m_PrinterSpeed = BaseSpeed();
}

void DRRichTextUITypePrinterEffectForString::Execute() {
  std::string text =
      toolkit::RichTextSpecialTag::Parse(dataProvider.Or(""), toolkit::RichTextSpecialTag::kDefaultDepth);
  m_Text = text;
  if (const Ptr<toolkit::RichTextUI> target = targetText) {
    target->SetText(text);
    target->SetVisibleCharacters(TextBlock::kAllCharacters);
    target->ClearCharacterTints();
  }
  if (!text.empty()) {
    PrintText(std::move(text));
  } else {
    // Left running, the last print's routine would end the next one early.
    StopRoutine();
    // SetState ignores an unchanged state, so after an earlier completed print a bare Completed
    // would raise nothing. Passing through Printing lets listeners hear that the empty text is
    // done.
    SetState(PrinterState::Printing);
    SetState(PrinterState::Completed);
  }
  const Ptr<DPStorageForBool> storage = completedStorage;
  // Normally writes false here, as the print has just begun, and EndPrint writes true later. An
  // empty text is already complete and writes true.
  if (completedFlag && storage) storage->SetValue(m_State == PrinterState::Completed);
}

void DRRichTextUITypePrinterEffectForString::OnDisabled() {
  // The subscriptions stay, so that the next text is printed as soon as the printer is back.
  if (m_State == PrinterState::Printing) {
    SetState(PrinterState::Interrupted);
    StopRoutine();
  }
  m_Text.reset();
  m_PrinterRoutine = {};
  // Makes a fade still waiting for its frame outdated, even if another print has begun by then.
  ++m_Print;
}

void DRRichTextUITypePrinterEffectForString::PrintText(std::string text) {
  if (m_State == PrinterState::Printing) {
    StopRoutine();
    // Without this step the state would go from Printing to Printing, and listeners would not
    // notice that one print replaced another.
    SetState(PrinterState::Interrupted);
  }
  m_Text = text;
  if (text.empty()) return;
  SetState(PrinterState::Printing);
  const int64_t print = ++m_Print;
  if (printerType == PrinterType::TypeWriter) {
    m_PrinterRoutine = StartRoutine(TypeWriterRoutine());
    return;
  }
  // FadeRoutine divides by fadeRange, so 0 ends the print here with the whole text shown.
  if (fadeRange == 0) {
    Log::Error("无效的配置 {0}", BaseUtility::GetPath(Owner()));
    return EndPrint(true);
  }
  // Execute has just made every character visible; hiding them keeps the full text from flashing
  // up in the frame before the fade.
  if (const Ptr<toolkit::RichTextUI> target = targetText) target->SetVisibleCharacters(0);
  RoutineUtility::DelayOneFrame(
      this, [this, print] { StartFade(print); }, "DRRichTextUITypePrinterEffectForString.PrinterText");
}

void DRRichTextUITypePrinterEffectForString::StartFade(int64_t print) {
  // A print that has ended or given way to another since keeps what it shows.
  if (print != m_Print || m_State != PrinterState::Printing) return;
  const Ptr<toolkit::RichTextUI> target = targetText;
  if (!target || !target->IsRunning()) return;
  // From here on the letters are hidden by their alpha, no longer by the visible count.
  target->SetVisibleCharacters(TextBlock::kAllCharacters);
  m_PrinterRoutine = StartRoutine(FadeRoutine());
}

// Common end of typing, fading and early completion. The routines pass false because they have
// already brought out every letter themselves.
void DRRichTextUITypePrinterEffectForString::EndPrint(bool showAll) {
  SetState(PrinterState::Completed);
  const Ptr<DPStorageForBool> storage = completedStorage;
  if (completedFlag && storage) storage->SetValue(true);
  m_PrinterRoutine = {};
  m_PrinterSpeed = BaseSpeed();
  const Ptr<toolkit::RichTextUI> target = targetText;
  if (!showAll || !target) return;
  // Both kinds show every character, so that a fade completed before it began leaves nothing hidden.
  target->SetVisibleCharacters(TextBlock::kAllCharacters);
  // A fade cut short leaves letters at partial or zero alpha, which the visible count alone would
  // not undo.
  if (printerType == PrinterType::FadeIn) target->ClearCharacterTints();
}

void DRRichTextUITypePrinterEffectForString::StopRoutine() {
  RoutineHandle routine = std::exchange(m_PrinterRoutine, {});
  routine.Stop();
}

// A speed of 10 gives 0.1 seconds. Zero or less gives infinity, which the timer never reaches, so
// the print stands still instead of dividing by zero.
float DRRichTextUITypePrinterEffectForString::SecondsPerCharacter() const {
  return m_PrinterSpeed > 0 ? 1.0f / static_cast<float>(m_PrinterSpeed) : std::numeric_limits<float>::infinity();
}

Routine DRRichTextUITypePrinterEffectForString::TypeWriterRoutine() {
  const Ptr<toolkit::RichTextUI> first = targetText;
  if (first) first->SetVisibleCharacters(0);
  int visible = 0;
  float timer = 0;
  // Paused once at a sentence end, not again each frame until the next letter is due.
  int pausedAt = -1;
  for (;;) {
    const Ptr<toolkit::RichTextUI> target = targetText;
    const int count = target ? target->CharacterCount() : 0;
    // The steps past the last letter reveal nothing and only use up the delay: 20 letters with a
    // completedDelay of 3 end at 23.
    if (visible >= completedDelay + count) {
      EndPrint(false);
      co_return;
    }
    // Being below count keeps both indexes in range and implies a target. In "Hi!? Yes" nothing
    // pauses at 3, where "?" follows "!", but at 4 it does, so a run of marks pauses once, after
    // its last.
    if (visible >= 2 && visible < count && visible != pausedAt) {
      const auto& characters = target->GetLayout().Characters();
      if (IsSeparator(characters[visible - 1].code) && !IsSeparator(characters[visible].code)) {
        pausedAt = visible;
        co_await Wait::Seconds(pauseTime);
      }
    }
    timer += Frame::Delta();
    if (timer >= SecondsPerCharacter()) {
      // The surplus is dropped and at most one letter comes per frame: at 500 per second and 60
      // frames, about 60 letters a second appear.
      timer = 0;
      ++visible;
      if (const Ptr<toolkit::RichTextUI> shown = targetText) shown->SetVisibleCharacters(visible);
    }
    co_await Wait::NextFrame();
  }
}

Routine DRRichTextUITypePrinterEffectForString::FadeRoutine() {
  int count = 0;
  if (const Ptr<toolkit::RichTextUI> target = targetText) {
    count = target->CharacterCount();
    for (int k = 0; k < count; ++k) target->SetCharacterAlpha(k, 0);
  }
  float timer = 0;
  int head = 0;
  float interval = SecondsPerCharacter();
  for (;;) {
    if (m_State != PrinterState::Printing) co_return;
    timer += Frame::Delta();
    const Ptr<toolkit::RichTextUI> target = targetText;
    bool opaque = true;
    // A text that lays out no letters still fades its first, unseen one: it completes when that one would be opaque.
    for (int k = head; k >= 0; --k) {
      interval = SecondsPerCharacter();
      // A letter's age in character steps. With head 3, half an interval gone and a fadeRange of
      // 5, letter 3 has 0.5 steps and alpha 25, letter 1 has 2.5 and alpha 127.
      const double steps = timer / interval + (head - k);
      const int alpha = static_cast<int>(std::clamp(steps / static_cast<double>(fadeRange) * 255, 0.0, 255.0));
      if (target && k < count) target->SetCharacterAlpha(k, static_cast<float>(alpha) / 255);
      opaque = opaque && alpha == 255;
    }
    if (timer >= interval) {
      // Resetting the timer as head advances keeps each age continuous, one full step becoming one
      // more place behind head. At the last letter the timer runs on until all are opaque.
      if (head < count - 1) {
        timer = 0;
        ++head;
      } else if (opaque) {
        EndPrint(false);
        co_return;
      }
    }
    co_await Wait::NextFrame();
  }
}

DESCRIBE(DRRichTextUITypePrinterEffectForString, "Project.Tarnwick.DataRenderer")
    .Field(FIELD(textTidProvider), "文本Tid提供器")
    .Field(FIELD(targetText), "目标文本")
    .Field(FIELD(printerType), "打字机类型")
    .Field(FIELD(printerSpeedDefault), "默认速度")
    .Field(FIELD(printerSpeedAccelerated), "加速速度")
    .Field(FIELD(printerSpeedAlfabeto), "字母语言速度")
    .Field(FIELD(pauseTime), "停顿时间")
    .Field(FIELD(fadeRange), "渐变范围")
    .Field(FIELD(completedDelay), "完成延迟")
    .Field(FIELD(completedFlag), "写入完成状态")
    .Field(FIELD(completedStorage), "完成状态暂存器（输出）");
DESCRIBE_ENUM(DRRichTextUITypePrinterEffectForString::PrinterType,
              "Project.Tarnwick.DataRenderer.DRRichTextUITypePrinterEffectForString", TypeWriter, FadeIn);
DESCRIBE_ENUM(DRRichTextUITypePrinterEffectForString::PrinterState,
              "Project.Tarnwick.DataRenderer.DRRichTextUITypePrinterEffectForString", Completed, Printing, Interrupted);

}  // namespace project
