/*
 * Edits one line of text at a caret that is stored as a byte offset into it. Typing, erasing,
 * caret moves and SetText all end in Commit, which stores text and caret, refreshes the label and
 * then reports a change. Selection creates the caret mark, and its existence is what says that the
 * field is being edited. Each update while selected applies the keystrokes, reads the composition
 * and only then places the caret, because the layout depends on the label's text. EndEditing
 * undoes it all.
 */
#include "display/ui/widgets/input_field.h"

#include "base/text/text.h"
#include "display/input/input.h"
#include "display/ui/canvas_walk.h"
#include "display/ui/graphics/image.h"
#include "engine/frame/frame.h"

namespace display {
namespace {

constexpr float kCaretWidth = 2;
constexpr double kBlinkSeconds = 1.06;
constexpr size_t kNoLimit = std::numeric_limits<size_t>::max();

/// Well-formed, on one line, and no longer than `limit` characters.
std::string CleanLine(std::string_view text, size_t limit) {
  std::u32string codes = ToUtf32(text);
  std::erase_if(codes, [](char32_t code) { return code < U' ' || code == 0x7f; });
  std::string line = FromUtf32(codes);
  const std::vector<std::string_view> characters = Graphemes(line);
  // The characters are views into `line`, so the pointer difference is the byte offset of the
  // first surplus one. Cutting there never splits a character: "abc" with a limit of 2 is cut at
  // byte 2.
  if (characters.size() > limit) line.resize(characters[limit].data() - line.data());
  return line;
}

// 0 for an empty text, which makes Backspace at the start and Delete at the end erase nothing.
size_t FirstCharacterSize(std::string_view text) { return text.empty() ? 0 : Graphemes(text).front().size(); }
size_t LastCharacterSize(std::string_view text) { return text.empty() ? 0 : Graphemes(text).back().size(); }

/// The last boundary between characters that is not after `offset`.
size_t CharacterStart(std::string_view text, size_t offset) {
  // With a two-byte character followed by "a", offset 1 gives 0 and offset 2 gives 2. An offset
  // past the end gives the text's size.
  size_t start = 0;
  for (std::string_view character : Graphemes(text)) {
    if (start + character.size() > offset) break;
    start += character.size();
  }
  return start;
}

}  // namespace

DESCRIBE(InputField, "Engine")
    .Field(FIELD(label))
    .Field(FIELD(placeholder))
    .Field(FIELD(characterLimit))
    .Field(FIELD_AS(m_Text, "text"));

void InputField::SetText(std::string_view text) {
  std::string line = CleanLine(text, characterLimit > 0 ? characterLimit : kNoLimit);
  // Measured while m_Text is still the old text. With "abcd" and the caret at 3, one byte follows
  // it, so a new "xy" puts it at 1. The minimum keeps the unsigned subtraction from wrapping when
  // the new text is shorter than that rest.
  const size_t caret = line.size() - std::min(line.size(), AfterCaret().size());
  Commit(std::move(line), caret);
}

void InputField::Commit(std::string text, size_t caret) {
  const bool changed = text != m_Text;
  m_Text = std::move(text);
  // An edit can join neighbouring codes into one character, so the caret falls back to a boundary.
  m_Caret = CharacterStart(m_Text, caret);
  m_LastEditTime = Frame::UnscaledTime();
  ShowValue();
  // Raised last, when the field is consistent, and with a copy: a handler that sets the text again
  // would otherwise change the string it was handed.
  if (changed) OnValueChanged.Raise(std::string(m_Text));
}

void InputField::Insert(std::string_view typed) {
  // Negative when the text is already over the limit, and then nothing is added. With a limit of 5
  // and 3 characters present, a pasted "abcd" adds "ab".
  const auto left = characterLimit - std::ssize(Graphemes(m_Text));
  const std::string added = CleanLine(typed, characterLimit > 0 ? std::max<ptrdiff_t>(left, 0) : kNoLimit);
  Commit(std::string(m_Text).insert(m_Caret, added), m_Caret + added.size());
}

void InputField::Strike(const Keystroke& stroke) {
  if (!stroke.text.empty()) return Insert(stroke.text);
  if (stroke.control && stroke.key == Key('v')) return Insert(Input::Clipboard());

  // Sizes of the whole characters on either side of the caret, so that a step or an erasure takes
  // one character, however many bytes it has. Moves commit the same text: no change is reported,
  // but the blink starts again.
  const size_t before = LastCharacterSize(BeforeCaret()), after = FirstCharacterSize(AfterCaret());
  switch (stroke.key) {
    case Key::Backspace:
      return Commit(std::string(m_Text).erase(m_Caret - before, before), m_Caret - before);
    case Key::Delete:
      return Commit(std::string(m_Text).erase(m_Caret, after), m_Caret);
    case Key::Left:
      return Commit(m_Text, m_Caret - before);
    case Key::Right:
      return Commit(m_Text, m_Caret + after);
    case Key::Home:
      return Commit(m_Text, 0);
    case Key::End:
      return Commit(m_Text, m_Text.size());
    case Key::Enter:
    case Key::Escape:
      return Deselect();
    default:
      return;
  }
}

void InputField::OnPointerDown(PointerEvent& event) {
  Selectable::OnPointerDown(event);
  // The base class goes first because its press selects the field, and selection creates the mark.
  // During a composition the label holds more than m_Text, so offsets from its layout would not
  // fit the text.
  if (!m_CaretMark || !label || !m_Composition.empty()) return;
  const TextLayout& layout = label->GetLayout();
  const size_t index = layout.CaretAt(label->GetRectTransform()->ScreenToLocal(event.position));
  Commit(m_Text, index < layout.Characters().size() ? layout.Characters()[index].offset : m_Text.size());
}

void InputField::OnSelect(InputEvent& event) {
  Selectable::OnSelect(event);
  if (!IsUsable() || !label || m_CaretMark) return;
  m_CaretMark = SceneObject::Create("Caret", label->Owner())->AddComponent<Image>();
  m_CaretMark->SetColor(label->Color());
  m_CaretMark->SetRaycastTarget(false);
  m_Caret = m_Text.size();
  m_LastEditTime = Frame::UnscaledTime();
}

void InputField::OnDeselect(InputEvent& event) {
  Selectable::OnDeselect(event);
  EndEditing();
}

void InputField::OnUpdateSelected(InputEvent& event) {
  event.used = true;
  if (CanvasState::At(*Owner()).hidden) return Deselect();  // a hidden form must not keep the keyboard
  for (const Keystroke& stroke : Input::Keystrokes()) {
    // While the input method is composing, the editing keys are its own.
    if (m_CaretMark && (m_Composition.empty() || !stroke.text.empty())) Strike(stroke);
  }
  // A keystroke, or a handler it set off, may have ended the editing.
  if (!m_CaretMark || !label) return;
  m_Composition = CleanLine(Input::Composition(), kNoLimit);
  ShowValue();
  ShowCaret();
}

void InputField::EndEditing() {
  if (!m_CaretMark.IsSet()) return;
  // Tested apart from IsSet, so the rest of the clean-up still runs when the mark itself is
  // already gone.
  if (const Ptr<Graphic> mark = std::exchange(m_CaretMark, {})) DestroyNow(mark->Owner());
  Input::StopTextEntry();
  m_Composition.clear();
  Slide(0);
  ShowValue();
}

void InputField::OnDisabled() {
  Selectable::OnDisabled();
  EndEditing();
}

void InputField::OnFieldsChanged() {
  // Written fields may have replaced the text. The caret must be valid before the base class calls
  // ShowValue, as inserting past the end of a string throws.
  m_Caret = CharacterStart(m_Text, m_Caret);
  Selectable::OnFieldsChanged();
}

void InputField::ShowValue() {
  if (placeholder) placeholder->SetEnabled(m_Text.empty() && m_Composition.empty());
  if (!label) return;
  label->SetRichText(false);
  label->SetWraps(false);
  label->SetText(std::string(m_Text).insert(m_Caret, m_Composition));
}

void InputField::ShowCaret() {
  const RectTransform& labelRect = *label->GetRectTransform();
  const TextLayout& layout = label->GetLayout();
  // Counted in code points, not bytes, and with the composition included, so the caret stands
  // behind what is being composed.
  Rect caret = layout.CaretBox(static_cast<int>(ToUtf32(BeforeCaret()).size() + ToUtf32(m_Composition).size()));
  caret.width = kCaretWidth;

  // As little as shows the caret, and never so far that room is left empty at the end.
  const Rect& view = labelRect.LocalRect();
  // The lower bound brings the caret's right edge into view, the upper one its left edge. In a
  // view from 0 to 100, a caret from 120 to 122 moves a slide of 0 to 22; text that ends at 130
  // would allow up to 32.
  const float distance = Clamp(m_Slid, caret.Max().x - view.Max().x, caret.x - view.x);
  Slide(Clamp(distance, 0, std::max(0.f, std::max(layout.Extent().Max().x, caret.x) + kCaretWidth - view.Max().x)));

  const Ptr<RectTransform> mark = m_CaretMark->GetRectTransform();
  mark->SetSizeDelta(caret.Size());
  mark->SetLocalPosition(ToVec3(caret.Center()));
  m_CaretMark->SetCulled(std::fmod(Frame::UnscaledTime() - m_LastEditTime, kBlinkSeconds) > kBlinkSeconds / 2);
  Input::StartTextEntry(Rect::FromMinMax(labelRect.LocalToScreen(caret.Min()), labelRect.LocalToScreen(caret.Max())));
}

// Moves the label by the difference only, so its authored position is kept and Slide(0) restores
// it.
void InputField::Slide(float distance) {
  const float step = distance - m_Slid;
  m_Slid = distance;
  if (step == 0 || !label) return;
  const Ptr<RectTransform> rect = label->GetRectTransform();
  rect->SetAnchoredPosition(rect->AnchoredPosition() - Vec2{step, 0});
}

}  // namespace display
