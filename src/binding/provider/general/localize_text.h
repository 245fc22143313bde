#pragma once

#include "binding/base/data_provider_of.h"
#include "binding/common.h"

namespace binding {

/// A text whose placeholders are filled with the values of other providers. It does not watch the language.
class FormattedTextProvider : public ComputedProvider<String> {
  REFLECTED(FormattedTextProvider);

 public:
  /// Optional: one without a value gives the empty text.
  std::vector<Input<>> dataProviders;

 protected:
  void Subscribe() override;
  /// For Compute. Without providers, and after logging a bad pattern, it gives the pattern as it stands.
  std::string Fill(const std::string& pattern);
};

class DPLocalizeText : public FormattedTextProvider {
  REFLECTED(DPLocalizeText);

 public:
  int64_t localizeTextId = 0;

 protected:
  std::string Compute() override;
};

}  // namespace binding
