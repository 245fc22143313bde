#include "base/text/text.h"
#include "binding/provider/storage/storage.h"
#include "display/ui/widgets/input_field.h"
#include "engine/scene/scene_object.h"
#include "project/base/sensitive_word.h"
#include "project/common.h"

namespace project {

/// Keeps a role name to ideographs, letters and digits while it is typed, cuts it at a weight, and says whether it is
/// valid, too short or holds a blocked word. Lengths are in UTF-16 units: an ideograph weighs 3, anything else 2, and
/// a width unit is 2.
class RoleNameCheck : public Component {
  REFLECTED(RoleNameCheck);

 public:
  Weak<DPStorageForBool> dataProvider;
  Weak<DPStorageForBool> lengthDataProvider;
  Weak<DPStorageForBool> sensitiveDataProvider;
  Weak<InputField> inputField;
  uint32_t minCharCount = 0;
  uint32_t maxCharCount = 0;

  static bool IsIdeograph(char16_t unit) { return unit >= 0x4E00 && unit <= 0x9FA5; }
  /// Whatever else is let in, one that draws nothing never is: the server refuses a name that shows nothing.
  static bool IsAllowed(char16_t unit) {
    if (DrawsNothing(unit)) return false;
    return IsIdeograph(unit) || (unit >= 'a' && unit <= 'z') || (unit >= 'A' && unit <= 'Z') ||
           (unit >= '0' && unit <= '9');
  }

 private:
  void OnEnabled() override {
    Set(dataProvider, false);
    if (inputField) {
      inputField->SetText("");
      m_OnChanged = inputField->OnValueChanged.Subscribe(this, &Self::OnValueChanged);
    }
    Set(lengthDataProvider, false);
    Set(sensitiveDataProvider, false);
  }

  void OnDisabled() override { m_OnChanged.End(); }

  void OnValueChanged(const std::string& typed) {
    if (m_Rewriting) return;  // our own rewrite of the field: it is clean already
    if (typed.empty()) {
      m_Text.clear();
      for (const auto& state : {dataProvider, lengthDataProvider, sensitiveDataProvider}) Set(state, false);
      return;
    }
    std::u16string text = ToUtf16(typed);
    // What was accepted before is not looked at again.
    size_t kept = 0;
    while (kept < m_Text.size() && kept < text.size() && m_Text[kept] == text[kept]) ++kept;
    m_Text.resize(kept);
    for (size_t at = kept; at < text.size();) IsAllowed(text[at]) ? void(++at) : void(text.erase(at, 1));
    int64_t weight = 0;
    for (size_t at = 0; at < text.size(); ++at) {
      weight += IsIdeograph(text[at]) ? 3 : 2;
      if (weight > 2 * int64_t{maxCharCount}) {
        text.resize(at);
        break;
      }
    }
    m_Text = text;
    if (inputField) {
      ScopedValue rewriting(m_Rewriting, true);
      inputField->SetText(FromUtf16(text));
    }
    const bool tooShort = weight < 2 * int64_t{minCharCount};
    if (tooShort) {
      Set(dataProvider, false);
      Set(lengthDataProvider, weight > 0);
    } else {
      Set(lengthDataProvider, false);
    }
    SensitiveWord::Verify(FromUtf16(text), Callback<void(bool)>(this, [this, tooShort](bool clean) {
                            if (!tooShort) Set(dataProvider, clean);
                            Set(sensitiveDataProvider, !clean);
                          }));
  }

  static void Set(const Weak<DPStorageForBool>& state, bool value) {
    if (state) state->SetValue(value);
  }

  std::u16string m_Text;
  bool m_Rewriting = false;
  Subscription m_OnChanged;
};

DESCRIBE(RoleNameCheck, "Project.Tarnwick.DataRenderer")
    .With(Requires<InputField>())
    .With(OnePerObject{})
    .Field(FIELD(dataProvider), "角色名称合法状态暂存器")
    .Field(FIELD(lengthDataProvider), "长度不对状态暂存器")
    .Field(FIELD(sensitiveDataProvider), "包含敏感词状态暂存器")
    .Field(FIELD(inputField), "文本输入组件")
    .Field(FIELD(minCharCount), "最小字节数")
    .Field(FIELD(maxCharCount), "最大字节数");

}  // namespace project
