/*
 * Reads the input, then feeds the object its own output.
 */
#include "support/fuzz.h"
#include "toolkit/text/localization_text.h"

FUZZ(std::string_view content) {
  toolkit::LocalizationText text;
  text.DeSerialize(content);
  text.DeSerialize(text.Serialize());
}
