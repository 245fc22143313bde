/*
 * Parses arbitrary text, then parses again what the result serializes to.
 */
#include "core/text/localization_text.h"
#include "support/fuzz.h"

FUZZ(std::string_view content) {
  core::LocalizationText text;
  text.DeSerialize(content);
  text.DeSerialize(text.Serialize());
}
