#include "toolkit/text/rich_text_ui.h"

#include "base/text/text.h"
#include "display/ui/layout/size_fitter.h"
#include "engine/sdk/platform.h"
#include "forms/touch/triggers.h"
#include "toolkit/text/rich_text_tags.h"

namespace toolkit {

/// Reports clicks on the links of the text on its object, and lets other clicks through.
class RichTextLinkExtend : public BaseButton {
  REFLECTED(RichTextLinkExtend);

 public:
  void SetClick(RichTextUI::LinkCallback callback) { m_ClickCb = std::move(callback); }

 private:
  static constexpr std::string_view kUrlPrefix = "url=";

  void OnCreated() override {
    BaseButton::OnCreated();
    Click.Bind({this, &Self::OnClick});
  }

  bool OnClick(Ptr<SceneObject>, PointerEvent& event, const Any&) {
    const Ptr<UIText> text = FindComponent<UIText>();
    const std::optional<std::string> link = text ? text->LinkAt(event.position) : std::nullopt;
    if (link && m_ClickCb) Follow(*link);
    return !link;
  }

  void Follow(std::string_view link) const {
    const std::vector<std::string> pieces = Split(link, '^');
    if (link.starts_with(kUrlPrefix)) {
      Platform::Get()->OpenLink(pieces[0].substr(kUrlPrefix.size()));
    } else {
      (*m_ClickCb)(pieces[0], pieces.size() > 1 ? pieces[1] : "");
    }
  }

  /// Until it is set, even to an empty callback, no link does anything.
  std::optional<RichTextUI::LinkCallback> m_ClickCb;
};

DESCRIBE(RichTextLinkExtend, "Core");

/// Opens the clicked link of the text on its object, whose id is an address.
class RichTextUIOpenURL : public Component, public IPointerClick {
  REFLECTED(RichTextUIOpenURL);

  void OnPointerClick(PointerEvent& event) override {
    if (const auto link = FindComponent<UIText>()->LinkAt(event.position)) Platform::Get()->OpenLink(*link);
  }
};

DESCRIBE(RichTextUIOpenURL, "Core");

DESCRIBE(RichTextUI, "Core").Field(FIELD(m_OriginText));

void RichTextUI::OnCreated() {
  UIText::OnCreated();
  Held();
}

LocalizationText& RichTextUI::Held() {
  if (!m_LocalizationText)
    Guarded([this] { Refresh(m_LocalizationText.emplace().DeSerialize(m_OriginText, IsRichText())); });
  return *m_LocalizationText;
}

void RichTextUI::SetText(std::string text) {
  Held();
  UIText::SetText(std::move(text));
}

void RichTextUI::SetLocalText(int32_t textId, LocalizationText::Texts params) {
  Refresh(Held().SetLocalText(textId, std::move(params)));
}

void RichTextUI::Refresh(const LocalizationText& text) {
  if (IsDestroyed()) return;
  UIText::SetText(RichTextSpecialTag::Parse(RichTextSprite::Parse(text.ToString())));
  const Ptr<SizeFitter> fitter = Enabled() ? FindComponent<SizeFitter>() : nullptr;
  if (!fitter) return;
  for (Axis axis : kAxes) fitter->ApplyLayout(axis);
}

void RichTextUI::AddLink(LinkCallback callback) {
  SetRaycastTarget(true);
  Owner()->FindOrAddComponent<RichTextLinkExtend>()->SetClick(std::move(callback));
}

void RichTextUI::RemoveLink() {
  SetRaycastTarget(false);
  // Not deferred: an AddLink in the same frame would find the one that is about to go.
  if (const Ptr<RichTextLinkExtend> link = FindComponent<RichTextLinkExtend>()) DestroyNow(link);
}

}  // namespace toolkit
