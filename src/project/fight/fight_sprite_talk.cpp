/*
 * Picks a bubble template by the sprite's table type, instantiates it asynchronously under the
 * sprite's talk point and fills in the parsed text. A non-zero time also sets a one-shot timer
 * that calls back and then destroys the bubble.
 */
#include "project/fight/fight_sprite_talk.h"

#include "binding/provider/storage/storage.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/timer/timer_manager.h"
#include "project/fight/sprite/sprite_alive.h"
#include "project/fight/sprite_kinds/sprite_parts.h"
#include "rules/table/sprites.schema.h"
#include "toolkit/text/rich_text_tags.h"

namespace project {

DESCRIBE(FightSpriteTalk, "Project.Fight").Field(FIELD(talks));
DESCRIBE(FightSpriteTalk::Talk, "Project.Fight.FightSpriteTalk").Field(FIELD(spriteType)).Field(FIELD(template_));

void FightSpriteTalk::ShowTalk(Ptr<SpriteAlive> spriteAlive, std::string text, uint32_t time,
                               std::function<void(Ptr<SpriteAlive>)> callback) {
  const Ptr<FightSpriteTalk> instance = s_Instance.Get();
  if (!instance || text.empty() || !spriteAlive) return;
  const Ptr<Transform> anchor = TalkPointOf(spriteAlive->Owner());
  if (!anchor) return;
  const auto row = SpriteTable::Get(spriteAlive->spriteId);
  if (!row) return;
  // The first entry for a type wins; a later one with the same spriteType is not reached.
  const auto talk = std::ranges::find(instance->talks, row->type, &Talk::spriteType);
  if (talk == instance->talks.end() || talk->template_.empty()) return;
  AssetManager::InstantiateAssetAsync(
      talk->template_,
      [text = std::move(text), time, callback = std::move(callback),
       sprite = Ref<SpriteAlive>(spriteAlive)](Ptr<SceneObject> bubble) {
        if (const Ptr<binding::DPStorageForString> storage = bubble->FindComponent<binding::DPStorageForString>())
          storage->SetValue(toolkit::RichTextSprite::Parse(text));
        bubble->GetTransform()->SetLocalPosition({0, 0, 0});
        bubble->SetActive(true);
        // Without a timer the callback does not run either, and the bubble stays until something
        // else destroys it.
        if (time == 0) return;
        // The callback runs also for a sprite destroyed meanwhile, which it can still read.
        orvanta::TimerManager::Add(
            nullptr, time, time, 1,
            [callback, sprite, weak = Weak<SceneObject>(bubble)](uint32_t) {
              // Runs before the bubble is destroyed, and also when the bubble is already gone, so
              // a caller that waits for the end still hears of it.
              if (callback) callback(sprite);
              if (const Ptr<SceneObject> live = weak.Get()) Destroy(live);
            },
            orvanta::ProfilerTag::Of("FightSpriteTalk.ShowTalk"));
      },
      anchor->Owner());
}

}  // namespace project
