/*
 * Tests the edit mode of a building, which follows two global variables: one switches build mode
 * on, the other holds the uid of the building being edited. In build mode the building's sprites
 * are hidden, its icon is shown and its grid takes the plain or the edited colour. The tests set
 * the variables on the worker and settle before they look, since the change reaches the display
 * later. The second fixture takes the icons from a table row instead.
 */
#include "project/isometric/build/edit_mode.h"
#include "display/render/components/sprite_renderer.h"
#include "engine/scene/transform.h"
#include "project/base/global_variable.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_base.h"
#include "project/isometric/build/build_grid.h"
#include "project/isometric/build/footprint_grid.h"
#include "rules/table/fight.schema.h"
#include "support/binding/binding_test.h"
#include "support/engine/temp_content.h"
#include "support/rules/feature_test.h"
#include "support/rules/fight_attribute_types.h"
#include "support/tarnwick/tables.h"

namespace project {
namespace {

constexpr int64_t kBuildMode = 901, kEditing = 902;
const Rgba kPlain{0, 0, 1, 1}, kEdited{1, 1, 0, 1};

class EditModes : public binding::BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    GlobalVariable::Declare(kBuildMode, Boolean::New(false));
    GlobalVariable::Declare(kEditing, Int64::New(0));
    // The variables outlive a test: take those there are, as they start.
    mode = Cast<Boolean>(GlobalVariable::GetVariable(kBuildMode));
    editing = Cast<Int64>(GlobalVariable::GetVariable(kEditing));
    OnWorker([&] {
      mode->SetValue(false);
      editing->SetValue(0);
    });
    Settle();
  }

  struct Building {
    Ptr<BuildEditMode> editMode;
    Ptr<BuildGridForIsometric> grid;
    Ptr<SceneObject> visual;
  };
  // Builds a body that holds the grid, the visual and the icon side by side. The edit mode sits on
  // the icon and reaches the visual only through the transform that the mirror component names.
  Building Add(Uid uid, Vec3 at = {}) {
    const Ptr<SceneObject> house = SceneObject::Create("House");
    const Ptr<SceneObject> body = SceneObject::Create("Body", house);
    const Ptr<SceneObject> gridObject = SceneObject::Create("Grid", body);
    // The position is set before the footprint is added, so the first rebuild already finds the
    // grid in its place.
    gridObject->GetTransform()->SetPosition(at);
    gridObject->AddComponent<BuildMultipleGridForIsometric>([](BuildMultipleGridForIsometric& footprint) {
      footprint.gridSize = {1, 0.5f};
      footprint.size = {2, 3};
    });
    const Ptr<BuildGridForIsometric> grid = gridObject->FindComponent<BuildGridForIsometric>();
    const Ptr<SceneObject> visual = SceneObject::Create("Visual", body);
    visual->AddComponent<SpriteRenderer>();
    const auto mirror =
        binding::AddBound<Component>("DRTransformLocalScaleByDirection", {{"targetTransform", visual->GetTransform()}});
    const Ptr<SceneObject> icon = SceneObject::Create("Icon", body);
    icon->AddComponent<SpriteRenderer>();
    SceneObject::Create("Arrow", icon);
    const auto editMode = icon->AddComponent<BuildEditMode>([&](BuildEditMode& each) {
      each.targetObject = mirror;
      each.buildIdStorage = binding::Given(Int64::New(static_cast<int64_t>(uid)));
      each.buildMultipleGrid = grid;
      each.iconGlobalVariableId = kBuildMode;
      each.editingGlobalVariableId = kEditing;
      each.color = kPlain;
      each.editColor = kEdited;
    });
    // The icon's object is not returned: tests reach it as the edit mode's owner.
    return {editMode, grid, visual};
  }

  /// A slot beside the building's visual that keeps an instance of "flag", a template with a sprite.
  Ptr<SceneObject> FlagSlot(const Building& building) {
    content.Write("flag.template", R"({"components": {"SpriteBase": {}}})");
    const Ptr<SceneObject> slot = SceneObject::Create("Slot", building.visual->Parent());
    binding::AddListening("DRTemplateLoad",
                          {{"statusProvider", binding::Given(Boolean::New(true))},
                           {"templateProvider", binding::Given(String::New("flag"))}},
                          slot);
    Settle();
    return slot;
  }
  // Inactive objects are searched too, so the sprite is found even while it is hidden.
  static Ptr<SpriteBase> Flag(Ptr<SceneObject> slot) { return slot->FindInChildren<SpriteBase>(Inactive::Include); }

  engine::TempContent content;
  Ref<Boolean> mode;
  Ref<Int64> editing;
};

TEST_F(EditModes, TheIconStandsAtTheMiddleOfTheFootprintMirroredOrNot) {
  const Building house = Add(5, {10, 0, 0});
  // Two cells along (1, 0.5) and three along (-1, 0.5) add up to (-1, 2.5), and half of that is
  // (-0.5, 1.25), counted from the grid at x = 10. Mirrored, the x part changes sign, which gives
  // 10.5.
  EXPECT_EQ(house.editMode->GetTransform()->Position(), (Vec3{9.5f, 1.25f, 0}));
  house.editMode->GetTransform()->SetLocalScale({-1, 1, 1});
  house.grid->ReBuild();
  EXPECT_EQ(house.editMode->GetTransform()->Position(), (Vec3{10.5f, 1.25f, 0}));

  // A listener of the grid that fails once, inside the icon's own redraw, leaves it following the rebuilds after.
  bool fail = true;
  const Subscription failing = house.grid->OnRebuildEvent.Subscribe([&] {
    // The flag is cleared before the throw, so only the first rebuild fails. The error must reach
    // the caller of ReBuild.
    if (std::exchange(fail, false)) throw Error("failed");
  });
  EXPECT_THROW(house.grid->ReBuild(), Error);
  // The grid moves so that a stale icon would show: only one that still follows the rebuilds gets
  // to 20.5.
  house.grid->GetTransform()->SetPosition({20, 0, 0});
  house.grid->ReBuild();
  EXPECT_EQ(house.editMode->GetTransform()->Position(), (Vec3{20.5f, 1.25f, 0}));
}

// A target that names no transform to hide leaves the building drawn in build mode.
TEST_F(EditModes, ATargetWithoutATransformFieldHidesNothing) {
  const Building house = Add(5);
  // A sprite renderer takes the place of the mirror component, and the arrow shows that build mode
  // itself still works.
  house.editMode->targetObject = house.visual->FindComponent<SpriteRenderer>();
  OnWorker([&] { mode->SetValue(true); });
  Settle();
  EXPECT_TRUE(house.editMode->Owner()->FindChild("Arrow")->ActiveSelf()) << "in build mode";
  EXPECT_TRUE(house.visual->FindComponent<SpriteRenderer>()->Enabled());
}

TEST_F(EditModes, BuildModeHidesTheBuildingAndColoursTheEditedOneApart) {
  const Building a = Add(5), b = Add(6);
  EXPECT_FALSE(a.editMode->Owner()->FindChild("Arrow")->ActiveSelf()) << "normal look";
  // Both values change in one go on the worker, so build mode begins with building 5 already being
  // edited.
  OnWorker([&] {
    editing->SetValue(5);
    mode->SetValue(true);
  });
  Settle();
  EXPECT_EQ(a.grid->gridColor, kEdited);
  EXPECT_EQ(b.grid->gridColor, kPlain);
  EXPECT_TRUE(a.editMode->Owner()->FindChild("Arrow")->ActiveSelf());
  EXPECT_FALSE(a.visual->FindComponent<SpriteRenderer>()->Enabled());

  // Only the uid changes here, and both grids have to be coloured anew: the one that is left and
  // the one that is chosen.
  OnWorker([&] { editing->SetValue(6); });
  Settle();
  EXPECT_EQ(a.grid->gridColor, kPlain);
  EXPECT_EQ(b.grid->gridColor, kEdited);

  OnWorker([&] { mode->SetValue(false); });
  Settle();
  EXPECT_TRUE(a.visual->FindComponent<SpriteRenderer>()->Enabled());
  EXPECT_FALSE(a.editMode->Owner()->FindChild("Arrow")->ActiveSelf());
  EXPECT_EQ(b.grid->gridColor, kEdited) << "the grid keeps its last colour";
}

// A sprite that a template brings beside the building is hidden in build mode, and back when the edit mode goes.
TEST_F(EditModes, ATemplatesSpriteHidesInBuildModeAndComesBackWhenTheEditModeGoes) {
  const Building house = Add(5);
  const Ptr<SceneObject> slot = FlagSlot(house);
  ASSERT_TRUE(Flag(slot));
  EXPECT_TRUE(Flag(slot)->Enabled());
  OnWorker([&] { mode->SetValue(true); });
  Settle();
  EXPECT_FALSE(Flag(slot)->Enabled());
  // No step follows, so switching the edit mode off must itself bring the sprite back.
  house.editMode->SetEnabled(false);
  EXPECT_TRUE(Flag(slot)->Enabled()) << "at once, though build mode lasts";
}

TEST_F(EditModes, ABuildingWithoutItsUidIgnoresBuildMode) {
  const Building house = Add(0);
  // The arrow is hidden by hand first; build mode would show it, so it stays hidden only if the
  // edit mode does nothing at all.
  house.editMode->Owner()->FindChild("Arrow")->SetActive(false);
  OnWorker([&] { mode->SetValue(true); });
  Settle();
  EXPECT_TRUE(house.visual->FindComponent<SpriteRenderer>()->Enabled());
  EXPECT_FALSE(house.editMode->Owner()->FindChild("Arrow")->ActiveSelf()) << "left as it was";
}

TEST_F(EditModes, InBuildModeASpriteOfTheBuildingStaysHiddenThoughItShowsItselfAgain) {
  // The two sprite components below are set up from these tables, so they must be installed before
  // the sprites are added.
  InstallTable<FightAttributeTypeTable>(R"({"3001009": {"tid": 3001009, "base_value": 1, "calc": 1}})");
  CompleteFightAttributeTypes();
  InstallTable<FightConstantTable>(R"({"2": {"tid": 2, "value": 1}})");
  const Building house = Add(5);
  const Ptr<SceneObject> figure = SceneObject::Create("Figure", house.visual);
  // The renderer lies under the mirrored visual and is handed to the sprite as its own, so hiding
  // has to reach both the renderer and the sprite's state.
  const Ptr<SpriteRenderer> drawn = figure->AddComponent<SpriteRenderer>();
  figure->AddComponent(*TypeRegistry::Find("Project.Fight.Sprite.SpriteAlive"),
                       [&](Component& made) { static_cast<SpriteBase&>(made).renderer = drawn; });
  // The building's own sprite stands beside the mirrored visual, not in it.
  const Ptr<SceneObject> front = SceneObject::Create("Front", house.visual->Parent());
  const Ptr<SpriteRenderer> facade = front->AddComponent<SpriteRenderer>();
  front->AddComponent(*TypeRegistry::Find("Project.Fight.Sprite.SpriteBuilding"),
                      [&](Component& made) { static_cast<SpriteBase&>(made).renderer = facade; });
  Settle();
  OnWorker([&] { mode->SetValue(true); });
  Settle();
  EXPECT_FALSE(drawn->Enabled());
  const Ptr<SpriteBase> sprite = figure->FindComponent<SpriteBase>();
  EXPECT_FALSE(sprite->RenderState()) << "the sprite itself is told";
  // Switching the renderers on behind the edit mode's back must last for no more than a frame, so
  // hiding once on entering build mode is not enough.
  drawn->SetEnabled(true);  // as its own animation may
  facade->SetEnabled(true);
  Step();
  EXPECT_FALSE(drawn->Enabled());
  EXPECT_FALSE(facade->Enabled()) << "the building's sprite is kept hidden too";

  OnWorker([&] { mode->SetValue(false); });
  Settle();
  // The same change outside build mode must stay, which shows that the hiding stops together with
  // the mode.
  drawn->SetEnabled(true);
  Step();
  EXPECT_TRUE(drawn->Enabled()) << "out of build mode nothing hides it";
  EXPECT_TRUE(sprite->RenderState());
}

/// Wood, uid 1, names the icon that stands over it in build mode, and another for while it is edited.
class EditModeIcons : public logic::FeatureTest {
 protected:
  void SetUp() override {
    StartFeature("", R"(
table ResourceSceneEditTable
  Wood  size=[2, 3] icon="plain" icon_edit="edited"
)");
    LogIn({{"Wood", 1}});
    // The two pictures differ in width, 4 and 8, so the width of the shown sprite tells which of
    // them is in use.
    content.Write("plain.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"/>)");
    content.Write("edited.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"/>)");
  }

  engine::TempContent content;
};

TEST_F(EditModeIcons, InBuildModeTheIconIsTheRowsOwnAndWhileEditedItsEditedOne) {
  GlobalVariable::Declare(kBuildMode, Boolean::New(false));
  GlobalVariable::Declare(kEditing, Int64::New(0));
  const Ref<Boolean> mode = Cast<Boolean>(GlobalVariable::GetVariable(kBuildMode));
  const Ref<Int64> editing = Cast<Int64>(GlobalVariable::GetVariable(kEditing));
  const Ptr<SceneObject> icon = SceneObject::Create("Icon");
  const Ptr<SpriteRenderer> shown = icon->AddComponent<SpriteRenderer>();
  // No target, grid or colours are given: the icon has to work without them.
  icon->AddComponent<BuildEditMode>([&](BuildEditMode& each) {
    each.buildIdStorage = binding::Given(Int64::New(1));
    each.iconGlobalVariableId = kBuildMode;
    each.editingGlobalVariableId = kEditing;
  });
  // Gives 0 while there is no sprite, so a test can wait for the picture to arrive.
  const auto width = [&] { return shown->sprite ? shown->sprite->TextureRect().width : 0.f; };
  OnWorker([&] {
    editing->SetValue(0);
    mode->SetValue(true);
  });
  ASSERT_TRUE(StepUntil([&] { return width() != 0; }));
  EXPECT_EQ(width(), 4);
  // The uid now equals the building's own, 1, and the picture changes while build mode stays on.
  OnWorker([&] { editing->SetValue(1); });
  EXPECT_TRUE(StepUntil([&] { return width() == 8; }));
  // The variables outlive the test, so build mode is switched off again.
  OnWorker([&] { mode->SetValue(false); });
  Settle();
}

}  // namespace
}  // namespace project
