// PNG and SVG files as textures and as sprites. How each is read stands in the `images.json` of its folder.

#include "base/system/files.h"
#include "display/render/loading/sprite_atlas.h"
#include "engine/assets/asset_kinds.h"
#include "engine/assets/assets.h"

namespace display {

/// A named sprite within an image. What it leaves out is as for the whole image.
struct ImagePart {
  RECORD(ImagePart);

  std::string name;
  Rect rect;
  std::optional<Vec2> pivot;
  std::optional<SpriteBorder> border;
};

/// Lengths are in the file's own pixels, whatever the scale.
struct ImageSettings {
  RECORD(ImageSettings);

  /// The pixels that an SVG gets for each of its own.
  float scale = 1;
  TextureFilter filter = TextureFilter::Linear;
  TextureWrap wrap = TextureWrap::Clamp;
  // Taken from Sprite::Shape so that the two defaults cannot drift apart.
  Vec2 pivot = Sprite::Shape().pivot;
  float pixelsPerUnit = Sprite::Shape().pixelsPerUnit;
  SpriteBorder border;
  // The atlas to ask for; empty for none.
  std::string atlas;
  std::vector<ImagePart> parts;
};

DESCRIBE(ImagePart, "Engine").Field(FIELD(name)).Field(FIELD(rect)).Field(FIELD(pivot)).Field(FIELD(border));
DESCRIBE(ImageSettings, "Engine")
    .Field(FIELD(scale))
    .Field(FIELD(filter))
    .Field(FIELD(wrap))
    .Field(FIELD(pivot))
    .Field(FIELD(pixelsPerUnit))
    .Field(FIELD(border))
    .Field(FIELD(atlas))
    .Field(FIELD(parts));

namespace {

// Reads the folder's "*" entry and then the file's own into the same settings, so that the own
// entry has the last word. Without an images.json the defaults stand.
ImageSettings ReadImageSettings(const AssetFile& image) {
  const Path path = image.path;
  const AssetFile file{.path = path.parent_path() / "images.json"};
  ImageSettings settings;
  if (Assets::Locate(TypeOf<TextAsset>(), file.path) != file.path) return settings;
  try {
    const Json all = Json::Parse(Assets::Require<TextAsset>(file.path)->Text());
    if (const Json* common = all.Find("*")) file.ReadInto(*common, settings);
    if (const Json* own = all.Find(path.filename().string())) file.ReadInto(*own, settings);
  } catch (const Error& error) {
    // Names the settings file, since the image that asked for it is not what is wrong.
    throw ContentError(Format("{0}: {1}", file.path, error.what()));
  }
  // Only an SVG is drawn at a scale; a "*" entry shared by both must not enlarge a PNG's
  // rectangles.
  if (path.extension() != ".svg") settings.scale = 1;
  return settings;
}

Ref<Asset> LoadTextureFile(const AssetFile& file) {
  const ImageSettings settings = ReadImageSettings(file);
  const Ref<Texture> texture = Make<Texture>(Bitmap::Decode(file.bytes, settings.scale));
  texture->filter = settings.filter;
  texture->wrap = settings.wrap;
  return texture;
}

// Converts from the file's pixels to the texture's. At scale 2 a part from 10 to 30 becomes 20 to
// 60 and 100 pixels per unit become 200, so its width stays 0.2 units. The pivot is not scaled.
Sprite::Shape ScaledShape(const ImageSettings& settings, const ImagePart* part) {
  const float scale = settings.scale;
  // A part's own border replaces the image's as a whole, all four sides at once.
  const auto [left, bottom, right, top] = part && part->border ? *part->border : settings.border;
  return {
      .rect = part ? std::optional(Rect::FromMinMax(part->rect.Min() * scale, part->rect.Max() * scale)) : std::nullopt,
      .pivot = part && part->pivot ? *part->pivot : settings.pivot,
      .pixelsPerUnit = settings.pixelsPerUnit * scale,
      .border = {left * scale, bottom * scale, right * scale, top * scale}};
}

Ref<Asset> LoadSpriteFile(const AssetFile& file) {
  const ImageSettings settings = ReadImageSettings(file);
  // Loaded as an asset of the same path, with the same settings, so texture and shape agree on the
  // scale.
  const Ref<Texture> texture = Assets::Require<Texture>(file.path);
  const Ref<Sprite> sprite = Make<Sprite>(texture, ScaledShape(settings, nullptr));
  for (const ImagePart& part : settings.parts) {
    const Ref<Sprite> cut = Make<Sprite>(texture, ScaledShape(settings, &part));
    cut->SetName(part.name);
    sprite->AddPart(cut);
  }
  if (!settings.atlas.empty()) SpriteAtlas::Want(settings.atlas);
  return sprite;
}

}  // namespace

// Each ending is registered twice, so that one file can be required as a sprite or as a texture.
ON_LOAD(ImageFiles) {
  for (const char* ending : {".png", ".svg"}) {
    RegisterAssetKind<Sprite>(ending, LoadSpriteFile);
    RegisterAssetKind<Texture>(ending, LoadTextureFile);
  }
  RegisterPlaceholder(TypeOf<Sprite>(), [] { return Make<Sprite>(Texture::NewPlaceholder()); });
  RegisterPlaceholder(TypeOf<Texture>(), Texture::NewPlaceholder);
}

}  // namespace display
