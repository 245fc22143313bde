/*
 * Renderers that react to a building being shown, built or cancelled are driven by values changed
 * on the worker, and their effect is read from the display maps, from scene objects or from the
 * error text. Most checks follow one pattern: bind with a starting value, change it through
 * OnWorker, Settle, then look. The display maps and the error text are reached through statics, so
 * each test sets the entries it relies on, and the fixture empties the text.
 */
#include "orvanta/resource/resource_manager.h"
#include "project/base/error_handler.h"
#include "project/common.h"
#include "project/isometric/display/building_display.h"
#include "project/isometric/display/ship_display.h"
#include "rules/logic/properties.schema.h"
#include "support/binding/binding_test.h"
#include "support/rules/feature_test.h"

namespace project {
namespace {

using binding::AddBound;
using binding::Given;

// The error text is static and would carry over into the next test, so it is emptied both before
// and after each one.
class DisplayStates : public binding::Listens<logic::FeatureTest> {
 protected:
  void SetUp() override {
    StartFeature("SHOW_IN_SCENE F_PORTAL_OWNER", R"(
table ResourceTable
  Hut = 40  type=[ResourceTypeCode.CAPSULE]
)");
    LogIn({{"Wood", 1}, {"Hut", 1}});  // uids 1 and 2
    ErrorHandler::_text.clear();
  }
  void TearDown() override {
    ErrorHandler::_text.clear();
    FeatureTest::TearDown();
  }
  // An entity without an entry counts as not shown, the same as one whose entry is false.
  static bool Shown(Uid uid) {
    const Ptr<Boolean> state = BuildDisplayForIsometric::EntityStateMap()->GetItem(uid);
    return state && state->Value();
  }
};

TEST_F(DisplayStates, ShowingAKindPutsBackOnlyModulesThatWerePickedUp) {
  // Both entities are of one tid, so the renderer addresses both. Only a has a pick-up entry, set
  // to false; b has none, which tells putting back an entry apart from creating one.
  const Ref<Entity> a = AddEntity("Subject"), b = AddEntity("Subject");
  const auto pickUps = ShipDisplayForIsometric::PickUpStateMap();
  pickUps->SetItem(a->Uid(), false);
  pickUps->DelItem(b->Uid());
  const Ref<Boolean> shown = Boolean::New(false);
  Listening("DRBuildingVisibleModifyForAll", {{"dataProvider", Given(shown)}, {"entityTid", a->Tid()}});
  EXPECT_FALSE(Shown(a->Uid()));
  EXPECT_FALSE(Cast<Boolean>(pickUps->GetItem(a->Uid()))->Value()) << "hiding leaves the pick-up alone";
  OnWorker([&] { shown->SetValue(true); });
  Settle();
  EXPECT_TRUE(Shown(a->Uid()));
  EXPECT_TRUE(Shown(b->Uid()));
  EXPECT_TRUE(Cast<Boolean>(pickUps->GetItem(a->Uid()))->Value());
  EXPECT_FALSE(pickUps->GetItem(b->Uid())) << "no entry is added";
}

TEST_F(DisplayStates, AUniqueBuildingPlaysItsBuildAnimationOnceWhenItIsBuilt) {
  const Ptr<SceneObject> building = SceneObject::Create("Building"), animation = SceneObject::Create("Animation"),
                         preview = SceneObject::Create("Preview");
  // Switched off beforehand, so that finding it active later shows that the renderer started it.
  animation->SetActive(false);
  const Ref<Boolean> built = Boolean::New(false);
  Listening("DRUniqueBuildingShowBuildAnimation", {{"dataProvider", Given(built)},
                                                   {"buildingSceneObject", building},
                                                   {"animationSceneObject", animation},
                                                   {"previewSceneObject", preview},
                                                   {"animationDuration", uint32_t{500}}});
  EXPECT_FALSE(building->ActiveSelf());
  EXPECT_TRUE(preview->ActiveSelf());
  OnWorker([&] { built->SetValue(true); });
  Settle();
  EXPECT_TRUE(animation->ActiveSelf());
  EXPECT_FALSE(preview->ActiveSelf());
  // 0.6 s is just past the duration of 500 ms, so the animation has given way to the building.
  StepSeconds(0.6);
  EXPECT_FALSE(animation->ActiveSelf());
  EXPECT_TRUE(building->ActiveSelf());
  for (const bool each : {true, false}) {  // the same value again, then a fall
    OnWorker([&] { built->SetValue(each); });
    Settle();
    EXPECT_FALSE(animation->ActiveSelf()) << each;
  }
}

TEST_F(DisplayStates, AUniqueBuildingBuiltBeforehandShowsNoPreview) {
  const Ptr<SceneObject> building = SceneObject::Create("Building"), preview = SceneObject::Create("Preview");
  // Starts inactive, so the check below proves that the renderer itself activates it. The value is
  // already true when bound: there is no rise to animate, and no animation object is given.
  building->SetActive(false);
  Listening("DRUniqueBuildingShowBuildAnimation", {{"dataProvider", Given(Boolean::New(true))},
                                                   {"buildingSceneObject", building},
                                                   {"previewSceneObject", preview},
                                                   {"animationDuration", uint32_t{500}}});
  EXPECT_TRUE(building->ActiveSelf());
  EXPECT_FALSE(preview->ActiveSelf());
}

TEST_F(DisplayStates, ACancelledBuildShowsItsTipUnlessTheResourceIsPlacedAfterAll) {
  using Code = logic::ResourcePropertyCode;
  const Ref<Entity> hut = AddEntity("Subject");
  OnWorker([&] {
    // Ties the Hut capsule, resource 2, to the entity, so that the later cases can reach the
    // building through the resource.
    ResourceManager::Instance()->GetResource(2)->SetExtra(tarnwick::table::ResourcePropertyCode::ENTITY_UID,
                                                          Int64::New(hut->Uid()));
  });
  // The cases share one state and their order matters: the decoration uid set on resource 1 stays,
  // so the loose resource must come before it, and the portal owner set on the hut must come after
  // the case without one.
  struct Case {
    const char* what;
    Uid resource;
    std::function<void()> arrange;
    bool tip;
  };
  const Case cases[] = {
      {"a loose resource", 1, [] {}, true},
      {"a decoration of an entity", 1,
       [&] { ResourceManager::Instance()->GetResource(1)->SetExtra(Code::DECORATION_ENTITY_UID, Int64::New(9)); },
       false},
      {"a capsule whose building is not shown", 2, [] {}, true},
      {"a capsule owned by a portal", 2,
       [&] { hut->DynamicPropertyMap()->SetItem(Prop::F_PORTAL_OWNER, Int64::New(3)); }, false},
  };
  for (const Case& each : cases) {
    OnWorker(each.arrange);
    // Emptied before the renderer is bound, so the text read below can only come from this case.
    ErrorHandler::_text.clear();
    const auto tip = AddBound<DataRenderer>("DRBuildingCancelBuildErrorTip",
                                            {{"dataProvider", Given(String::New(std::string("放置失败")))},
                                             {"resourceUidDataProvider", Given(Int64::New(each.resource))}});
    Settle();
    tip->Do();
    EXPECT_EQ(ErrorHandler::_text.empty(), !each.tip) << each.what;
  }
}

}  // namespace
}  // namespace project
