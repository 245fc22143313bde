#pragma once

#include "display/ui/ui_text.h"
#include "toolkit/common.h"
#include "toolkit/text/localization_text.h"

namespace toolkit {

/// The game's text on a canvas. It shows a LocalizationText, at first the one authored in `m_OriginText`, in the
/// language and with the tags of the moment at which it was set.
class RichTextUI : public UIText {
  REFLECTED(RichTextUI);

 public:
  /// Takes the two halves of a link's id, "id^argument".
  using LinkCallback = Callback<void(const std::string& id, const std::string& argument)>;

  /// Shown as it stands, until one of the others is called.
  void SetText(std::string text);
  template <TextNumber T>
  void SetText(T number, std::string_view format = {}) {
    Refresh(Held().SetText(number, format));
  }
  void SetText(int64_t number, NumberFormatType type) { Refresh(Held().SetText(number, type)); }
  void SetLocalText(int32_t textId, LocalizationText::Texts params = {});
  template <TextNumber T>
  void SetLocalText(int32_t textId, T number) {
    Refresh(Held().SetLocalText(textId, number));
  }

  /// Makes its links clickable. One whose id starts with "url=" opens that address, and is not reported.
  void AddLink(LinkCallback callback = {});
  void RemoveLink();

 protected:
  void OnCreated() override;

 private:
  /// Reads the authored text when it is first needed, so that what is set before the component wakes is not lost.
  LocalizationText& Held();
  void Refresh(const LocalizationText& text);

  std::string m_OriginText;
  std::optional<LocalizationText> m_LocalizationText;
};

}  // namespace toolkit
