/*
 * Keeps track of which sprite atlases are wanted and loaded, and has the textures of each atlas
 * packed together. Want() notes a name once, and the Loading phase of a frame passes the noted
 * names to OnRequested. What the handler delivers is recorded under its name, as is an atlas that
 * reports itself through OnLoaded().
 */
#include "display/render/loading/sprite_atlas.h"

#include "display/render/loading/texture_packer.h"
#include "engine/assets/asset_kinds.h"
#include "engine/frame/frame.h"

namespace display {
namespace {

/// By name, every atlas that has been asked for or loaded. Those still on their way are not set.
std::map<std::string, Weak<SpriteAtlas>> s_KnownAtlases;
std::vector<std::string> s_WantedAtlases;

void RequestWantedAtlases() {
  // Without a handler the names stay in the list, and a later frame tries again.
  if (s_WantedAtlases.empty() || SpriteAtlas::OnRequested.Empty()) return;
  // The list is emptied before the loop, so a handler that leads to another Want() adds to the new
  // list and not to the one being walked.
  for (const std::string& name : std::exchange(s_WantedAtlases, {})) {
    // The atlas may have been loaded by other means since it was wanted.
    if (s_KnownAtlases[name]) continue;
    SpriteAtlas::OnRequested(name, [name](Ref<SpriteAtlas> atlas) {
      if (!atlas) Log::Warning("The sprite atlas \"{0}\" did not arrive; its sprites are drawn one by one.", name);
      s_KnownAtlases[name] = atlas;
    });
  }
}

}  // namespace

DESCRIBE(SpriteAtlas, "Engine").Field(FIELD_AS(m_Sprites, "sprites"));

constinit Event<const std::string&, SpriteAtlas::Delivery> SpriteAtlas::OnRequested;

ON_LOAD(SpriteAtlases) {
  RegisterJsonAssetKind<SpriteAtlas>(".spriteatlasv2");
  Frame::On(Phase::Loading, [] { RequestWantedAtlases(); });
}

SpriteAtlas::SpriteAtlas(std::vector<Ref<Sprite>> sprites) : m_Sprites(std::move(sprites)) { Pack(); }

Ref<Asset> SpriteAtlas::FindPart(std::string_view name) {
  for (const Ref<Sprite>& sprite : m_Sprites) {
    if (sprite->Name() == name) return sprite;
    if (Ref<Asset> part = sprite->FindPart(name)) return part;
  }
  return nullptr;
}

void SpriteAtlas::Want(const std::string& name) {
  const auto [known, added] = s_KnownAtlases.try_emplace(name);
  // Set but empty means that the atlas was loaded once and has since gone, so it has to be
  // requested again. A name that is merely on its way is not set, and is not queued twice.
  const bool wasUnloaded = known->second.IsSet() && !known->second;
  if (!added && !wasUnloaded) return;
  known->second.Reset();
  s_WantedAtlases.push_back(name);
}

void SpriteAtlas::OnLoaded() {
  Pack();
  s_KnownAtlases[Name()] = this;
}

// Const because only the textures change. Sprites may share a texture: PackTextures drops the
// repeats.
void SpriteAtlas::Pack() const {
  std::vector<Ref<Texture>> textures;
  for (const Ref<Sprite>& sprite : m_Sprites) textures.push_back(sprite->GetTexture());
  PackTextures(std::move(textures));
}

}  // namespace display
