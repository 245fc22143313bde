/*
 * Reads and writes single properties of UI objects, so that a temporary look can be put on and
 * taken off. Most items come from one template, StyleItemOf, which a small kind struct adapts to
 * one property; the sprite item is written out because it may change a size as well.
 * GetOriginalStyleBackup has to run before Apply, while the target still holds its old value.
 * Applying the backups restores the look, and Recycle then gives each one back to its pool. The
 * registrations at the end tie the classes to the type names used in files.
 */
#include "project/ui/style/temporary_style.h"

#include "display/ui/canvas_group.h"
#include "display/ui/graphics/image.h"
#include "display/ui/ui_text.h"
#include "engine/scene/scene_object.h"
#include "forms/touch/triggers.h"
#include "orvanta/pool/object_pool.h"

namespace project {
namespace {

/// A style item that sets one value of one target: each kind names its target, its value and how both are read and
/// written. Each class has its own pool.
template <class Kind>
class StyleItemOf : public TemporaryStyleItemSerializableBase {
  REFLECTED(StyleItemOf);

 public:
  using Target = typename Kind::Target;
  using Value = typename Kind::Value;

  // Weak, so an item does not keep its target alive; one that has gone by the time of a restore
  // makes Apply throw.
  Kind::Pointer target;
  Value value = Kind::Default();

  // A missing target throws, naming its field: the renderer logs it and goes on with the next item.
  void Apply() override { Kind::Set(Require(target), value); }
  void Recycle() override { ObjectPoolOf<Self>::Default().Recycle(this); }
  // Require runs before Backup takes anything from the pool, so a missing target costs no pooled
  // item.
  std::vector<Ref<ITemporaryStyleItem>> GetOriginalStyleBackup() override { return {Backup(&Require(target))}; }

  // The error carries the field name that files use, not the C++ member's, so the entry can be
  // found in the data.
  static Target& Require(const Kind::Pointer& of) {
    if (!of) ThrowAbsent(Kind::kTarget);
    return *of;
  }

  // Static, so that another item class can save a value of this kind without owning such an item:
  // ImageSpriteStyleItem saves its rectangle's size this way.
  static Ref<Self> Backup(Ptr<Target> of) {
    Ref<Self> item = ObjectPoolOf<Self>::Default().Take();
    // Target and value are both overwritten, so nothing from the pooled item's last use survives.
    item->target = of;
    item->value = Kind::Get(*of);
    return item;
  }

 private:
  // All kinds share the members target and value, but each registers them under names of its own.
  // A kind that declares kFormerTarget also has its target registered with that older name; the
  // requires test lets the other kinds leave it out.
  static void Describe(DescriptionOf<Self> type) {
    if constexpr (requires { Kind::kFormerTarget; }) {
      type.Field(FIELD_AS(target, Kind::kTarget), FormerName{Kind::kFormerTarget});
    } else {
      type.Field(FIELD_AS(target, Kind::kTarget));
    }
    type.Field(FIELD_AS(value, Kind::kValue));
  }
};

// The target types shared by the kinds. It serves SceneObject as well as real components.
template <class T>
struct OnComponent {
  using Target = T;
  using Pointer = Weak<T>;
};

struct ColorKind : OnComponent<Graphic> {
  using Value = Rgba;
  static constexpr const char* kTarget = "graphic";
  static constexpr const char* kValue = "color";
  static Value Default() { return Rgba::White(); }
  static Value Get(const Graphic& graphic) { return graphic.Color(); }
  // The colour is replaced whole, alpha included, not blended with the one before.
  static void Set(Graphic& graphic, Value color) { graphic.SetColor(color); }
};

// ImageSpriteStyleItem uses this kind too, so its resize and its backup go through the same calls.
struct RectSizeKind : OnComponent<RectTransform> {
  using Value = Vec2;
  static constexpr const char* kTarget = "transform";
  static constexpr const char* kValue = "size";
  static Value Default() { return {}; }
  static Value Get(const RectTransform& rect) { return rect.Size(); }
  static void Set(RectTransform& rect, Value size) {
    rect.SetSize(Axis::Horizontal, size.x);
    rect.SetSize(Axis::Vertical, size.y);
  }
};

struct TextFontKind : OnComponent<UIText> {
  using Value = Ref<Material>;
  static constexpr const char* kTarget = "textComponent";
  static constexpr const char* kValue = "fontMaterial";
  static Value Default() { return nullptr; }
  static Value Get(const UIText& text) { return text.GetMaterial(); }
  // A null material does not mean "leave it alone": it is passed on like any other value.
  static void Set(UIText& text, const Value& material) { text.SetMaterial(material); }
};

struct CanvasGroupAlphaKind : OnComponent<CanvasGroup> {
  using Value = float;
  // This string is the registered field name, so its spelling has to match the files. The next
  // kind uses the same one.
  static constexpr const char* kTarget = "componnet";
  static constexpr const char* kValue = "alpha";
  static Value Default() { return 0; }
  static Value Get(const CanvasGroup& group) { return group.Alpha(); }
  static void Set(CanvasGroup& group, Value alpha) { group.SetAlpha(alpha); }
};

struct CanvasGroupBlocksRaycastsKind : OnComponent<CanvasGroup> {
  using Value = bool;
  static constexpr const char* kTarget = "componnet";
  static constexpr const char* kValue = "blocksRaycasts";
  static Value Default() { return false; }
  static Value Get(const CanvasGroup& group) { return group.BlocksRaycasts(); }
  static void Set(CanvasGroup& group, Value blocks) { group.SetBlocksRaycasts(blocks); }
};

/// The touch trigger's own state is not saved: restoring sets it from the saved flag.
struct InteractKind : OnComponent<Graphic> {
  using Value = bool;
  static constexpr const char* kTarget = "graphicComponent";
  static constexpr const char* kValue = "interactable";
  static Value Default() { return false; }
  static Value Get(const Graphic& graphic) { return graphic.RaycastTarget(); }
  static void Set(Graphic& graphic, Value interactable) {
    graphic.SetRaycastTarget(interactable);
    // The trigger's flag has the opposite sense, hence the negation. A graphic without a trigger
    // just gets its raycast flag set.
    if (const Ptr<BaseTrigger> trigger = graphic.Owner()->FindComponent<BaseTrigger>())
      trigger->SetDisable(!interactable);
  }
};

/// The object's own flag, not whether it is active in the hierarchy.
struct SceneObjectActiveKind : OnComponent<SceneObject> {
  using Value = bool;
  static constexpr const char* kTarget = "sceneObject";
  static constexpr const char* kFormerTarget = "object";
  static constexpr const char* kValue = "active";
  static Value Default() { return false; }
  // SetActive writes this same flag. An object that is on beneath a parent that is off reads true
  // here, so a restore does not switch it off.
  static Value Get(const SceneObject& object) { return object.ActiveSelf(); }
  static void Set(SceneObject& object, Value active) { object.SetActive(active); }
};

struct ComponentEnableKind : OnComponent<Component> {
  using Value = bool;
  static constexpr const char* kTarget = "behaviour";
  static constexpr const char* kValue = "enable";
  static Value Default() { return false; }
  static Value Get(const Component& component) { return component.Enabled(); }
  static void Set(Component& component, Value enable) { component.SetEnabled(enable); }
};

using RectSizeStyleItem = StyleItemOf<RectSizeKind>;
using SceneObjectActiveStyleItem = StyleItemOf<SceneObjectActiveKind>;

/// The same item under the name that earlier files gave it.
class ObjectActiveStyleItem final : public SceneObjectActiveStyleItem {
  // It overrides nothing, so its backups are plain SceneObjectActiveStyleItem objects, taken from
  // that class's pool and returned to it.
  REFLECTED(ObjectActiveStyleItem);
};

/// A sprite, and with `nativeSize` the sprite's own size for the image's rectangle.
class ImageSpriteStyleItem : public TemporaryStyleItemSerializableBase {
  REFLECTED(ImageSpriteStyleItem);

 public:
  Weak<Image> graphic;
  Ref<Sprite> sprite;
  bool nativeSize = false;

  /// With `nativeSize` and no sprite, the sprite is cleared and the resize fails.
  void Apply() override {
    if (!graphic) ThrowAbsent("graphic");
    // Without nativeSize, a null sprite is a valid value and clears the image.
    graphic->SetSprite(sprite);
    if (!nativeSize) return;
    if (!sprite) ThrowAbsent("sprite");
    // The size is taken from the texture rectangle unscaled: a sprite of 128 by 64 makes the
    // rectangle 128 by 64.
    RectSizeKind::Set(*graphic->GetRectTransform(), {sprite->TextureRect().width, sprite->TextureRect().height});
  }
  void Recycle() override { ObjectPoolOf<Self>::Default().Recycle(this); }
  std::vector<Ref<ITemporaryStyleItem>> GetOriginalStyleBackup() override {
    if (!graphic) ThrowAbsent("graphic");
    Ref<Self> item = ObjectPoolOf<Self>::Default().Take();
    item->graphic = graphic;
    item->sprite = graphic->GetSprite();
    // The old size may not have been the old sprite's own. An 80 by 80 image showing a 64 by 64
    // sprite would come back as 64 by 64 if this were true.
    item->nativeSize = false;
    std::vector<Ref<ITemporaryStyleItem>> backups{item};
    // The size is saved only when Apply would change it; otherwise a restore would undo a resize
    // made by other code in the meantime.
    if (nativeSize) backups.push_back(RectSizeStyleItem::Backup(graphic->GetRectTransform()));
    return backups;
  }
};

}  // namespace

// Each use of the template needs a name of its own here. Kinds can be renamed freely in C++, but
// these strings have to keep matching the files.
ON_LOAD(TemporaryStyleItems) {
  DescribeAs<StyleItemOf<ColorKind>>("Project.UI.UITemporaryStyleConfig.ColorStyleItem");
  DescribeAs<RectSizeStyleItem>("Project.UI.UITemporaryStyleConfig.RectSizeStyleItem");
  DescribeAs<StyleItemOf<TextFontKind>>("Project.UI.UITemporaryStyleConfig.TextFontStyleItem");
  DescribeAs<StyleItemOf<CanvasGroupAlphaKind>>("Project.UI.UITemporaryStyleConfig.CanvasGroupAlphaStyleItem");
  DescribeAs<StyleItemOf<CanvasGroupBlocksRaycastsKind>>(
      "Project.UI.UITemporaryStyleConfig.CanvasGroupBlocksRaycastsStyleItem");
  DescribeAs<StyleItemOf<InteractKind>>("Project.UI.UITemporaryStyleConfig.InteractStyleItem");
  DescribeAs<SceneObjectActiveStyleItem>("Project.UI.UITemporaryStyleConfig.SceneObjectActiveStyleItem");
  DescribeAs<StyleItemOf<ComponentEnableKind>>("Project.UI.UITemporaryStyleConfig.ComponentEnableStyleItem");
}

DESCRIBE_AS(ObjectActiveStyleItem, "Project.UI.UITemporaryStyleConfig.ObjectActiveStyleItem");
DESCRIBE_AS(ImageSpriteStyleItem, "Project.UI.UITemporaryStyleConfig.ImageSpriteStyleItem")
    .Field(FIELD(graphic))
    .Field(FIELD(sprite))
    .Field(FIELD(nativeSize));
DESCRIBE(TemporaryStyleItemSerializableBase, "Project.UI").Field(FIELD(name));
DESCRIBE(StyleItemOrderAttribute, "Project.UI").Field(FIELD(order));
DESCRIBE(UITemporaryStyleConfig, "Project.UI").Field(FIELD(dpCondition)).Field(FIELD(styleItems));

}  // namespace project
