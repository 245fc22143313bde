// Renderers that put a logic value into a rich text: numbers, strings, localized ids, colours, alphas and materials.
#include "project/bound/screens/rich_text_renderers.h"

#include "binding/renderer/renderer.h"
#include "display/render/material.h"
#include "display/text/world_text.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/localization/localization_manager.h"
#include "toolkit/text/number_format.h"
#include "toolkit/text/rich_text_tags.h"
#include "toolkit/text/rich_text_ui.h"

namespace project {

std::string StripOuterValueTags(std::string text) {
  while (text.find('<') != std::string::npos) {
    const size_t open = text.find('<');
    const size_t eq = text.find('=');
    const size_t close = text.find('>');
    if (eq == std::string::npos || close == std::string::npos || eq >= close || eq <= open) break;
    const size_t lastOpen = text.rfind('<');
    const size_t lastClose = text.rfind('>');
    if (!(open < lastOpen && lastOpen > close && lastClose >= lastOpen + 2)) break;
    const std::string_view whole = text;
    if (whole.substr(open + 1, eq - open - 1) != whole.substr(lastOpen + 2, lastClose - lastOpen - 2)) break;
    std::string stripped(whole.substr(0, open));
    stripped += whole.substr(close + 1, lastOpen - close - 1);
    stripped += whole.substr(lastClose + 1);
    text = std::move(stripped);
  }
  return text;
}

namespace {

/// An Int64 in plain decimal, a Double in its general form with a point, else the string as it stands.
std::string PlainText(const Ptr<Object>& value) {
  if (const Ptr<Int64> number = As<Int64>(value)) return ToText(number->Value());
  if (const Ptr<Double> number = As<Double>(value)) return ToText(number->Value());
  const Ptr<String> text = As<String>(value);
  return text ? text->Value() : "";
}

}  // namespace

/// A localized text id, in a text drawn in the scene.
class DRRichTextForLocalizeTextId : public RendererOf<Int64> {
  REFLECTED(DRRichTextForLocalizeTextId);

  Weak<WorldText> targetText;

  void Execute() override {
    if (!targetText) return;
    const std::optional<std::string> text = LocalizationManager::Instance()->GetString(dataProvider.Or(0));
    targetText->SetText(RichTextSpecialTag::Parse(text.value_or("")));
  }
};
DESCRIBE(DRRichTextForLocalizeTextId, "Project.Tarnwick.DataRenderer").Field(FIELD(targetText));

/// Shown as it stands: special tags are not replaced.
class DRRichTextForString : public RendererOf<Object, String, Int64, Double> {
  REFLECTED(DRRichTextForString);

  Weak<WorldText> targetText;

  void Execute() override {
    if (targetText) targetText->SetText(PlainText(dataProvider.Value()));
  }
};
DESCRIBE(DRRichTextForString, "Project.Tarnwick.DataRenderer").Field(FIELD(targetText));

/// Makes the text's links clickable; one to an address opens it through the platform.
class DRRichTextUIAddLink : public DataRenderer {
  REFLECTED(DRRichTextUIAddLink);

  Weak<RichTextUI> targetText;

  void Execute() override {
    if (targetText) targetText->AddLink();
  }
  void Dispose() override {
    if (targetText) targetText->RemoveLink();
  }
};
DESCRIBE(DRRichTextUIAddLink, "Project.Tarnwick.DataRenderer").Field(FIELD(targetText));

class DRRichTextUIAlpha : public RendererOf<Double> {
  REFLECTED(DRRichTextUIAlpha);

  Weak<RichTextUI> targetText;

  void Execute() override {
    if (!targetText) return;
    Rgba color = targetText->Color();
    color.a = static_cast<float>(dataProvider.Or(0.0));
    targetText->SetColor(color);
  }
};
DESCRIBE(DRRichTextUIAlpha, "Project.Tarnwick.DataRenderer").Field(FIELD(targetText));

class DRRichTextUIColor : public RendererOf<Color> {
  REFLECTED(DRRichTextUIColor);

  Weak<RichTextUI> targetText;

  void Execute() override {
    if (targetText) targetText->SetColor(dataProvider.Or(Rgba::White()));
  }
};
DESCRIBE(DRRichTextUIColor, "Project.Tarnwick.DataRenderer").Field(FIELD(targetText));

class DRRichTextUIForInt64 : public RendererOf<Int64> {
  REFLECTED(DRRichTextUIForInt64);

  Weak<RichTextUI> targetText;
  NumberFormatType numberFormatType{};

  void Execute() override {
    if (targetText) targetText->SetText(dataProvider.Or(0), numberFormatType);
  }
};
DESCRIBE(DRRichTextUIForInt64, "Project.Tarnwick.DataRenderer").Field(FIELD(targetText)).Field(FIELD(numberFormatType));

/// Ids above 32 bits keep their low 32.
class DRRichTextUIForLocalizeTextId : public RendererOf<Int64> {
  REFLECTED(DRRichTextUIForLocalizeTextId);

  Weak<RichTextUI> targetText;

  void Execute() override {
    if (targetText) targetText->SetLocalText(static_cast<int32_t>(dataProvider.Or(0)));
  }
};
DESCRIBE(DRRichTextUIForLocalizeTextId, "Project.Tarnwick.DataRenderer").Field(FIELD(targetText));

/// By the pattern; an empty one gives the plain form. Anything but a number shows 0.
class DRRichTextUIForNumber : public RendererOf<Object, Int64, Double> {
  REFLECTED(DRRichTextUIForNumber);

  Weak<RichTextUI> targetText;
  std::string numberFormat;

  void Execute() override {
    if (!targetText) return;
    const Ptr<Object> value = dataProvider.Value();
    if (const Ptr<Int64> number = As<Int64>(value)) return targetText->SetText(number->Value(), numberFormat);
    if (const Ptr<Double> number = As<Double>(value)) return targetText->SetText(number->Value(), numberFormat);
    targetText->SetText(int32_t{0});
  }
};
DESCRIBE(DRRichTextUIForNumber, "Project.Tarnwick.DataRenderer").Field(FIELD(targetText)).Field(FIELD(numberFormat));

/// A string gets its special tags replaced; numbers are shown plainly.
class DRRichTextUIForString : public RendererOf<Object, String, Int64, Double> {
  REFLECTED(DRRichTextUIForString);

  Weak<RichTextUI> targetText;

  void Execute() override {
    if (!targetText) return;
    const Ptr<Object> value = dataProvider.Value();
    const bool isString = !As<Int64>(value) && !As<Double>(value);
    const std::string text = PlainText(value);
    targetText->SetText(isString ? RichTextSpecialTag::Parse(text) : text);
  }
};
DESCRIBE(DRRichTextUIForString, "Project.Tarnwick.DataRenderer").Field(FIELD(targetText));

/// Without the tag pairs around it, for a text that is clipped to its box.
class DRRichTextUIForStringForClipRichText : public RendererOf<String> {
  REFLECTED(DRRichTextUIForStringForClipRichText);

  Weak<RichTextUI> targetText;

  void Execute() override {
    if (targetText) targetText->SetText(StripOuterValueTags(RichTextSpecialTag::Parse(dataProvider.Or(""))));
  }
};
DESCRIBE(DRRichTextUIForStringForClipRichText, "Project.Tarnwick.DataRenderer").Field(FIELD(targetText));

/// Loads are not cancelled: the last to arrive wins.
class DRRichTextUIMaterial : public WatchingRenderer {
  REFLECTED(DRRichTextUIMaterial);

  /// The material's asset name.
  Input<String> materialDataProvider;
  Weak<RichTextUI> targetText;

  void Execute() override {
    const std::string name = materialDataProvider.Or("");
    if (name.empty()) return;
    // The load belongs to no one: the text gets its material even if this renderer has gone meanwhile.
    AssetManager::LoadAssetAsync<Material>(name, [text = targetText](Ref<Material> material) {
      if (const Ptr<RichTextUI> target = text.Get(); material && target) target->SetMaterial(material);
    });
  }
};
DESCRIBE(DRRichTextUIMaterial, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(materialDataProvider))
    .Field(FIELD(targetText));

}  // namespace project
