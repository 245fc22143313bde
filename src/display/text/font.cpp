/*
 * Registers the loader for font files. When the bytes are rejected, it logs the error and gives an
 * empty Font, so that texts still have a typeface.
 */
#include "display/text/font.h"

#include "engine/assets/asset_kinds.h"

namespace display {
namespace {

Ref<Asset> LoadFont(const AssetFile& file) {
  try {
    return Make<Font>(file.bytes);
  } catch (const Error& error) {
    Log::Error("{0}: {1}", file.path, error.what());
    return Make<Font>();
  }
}

}  // namespace

DESCRIBE(Font, "Engine");

ON_LOAD(FontKinds) {
  for (const char* ending : {".ttf", ".otf", ".ttc"}) RegisterAssetKind<Font>(ending, LoadFont);
  RegisterPlaceholder(TypeOf<Font>(), [] { return Make<Font>(); });
}

}  // namespace display
