/*
 * Checks the providers that turn interface state into bindable values: open forms, field text, a
 * timeline's play, scrolling, dragging and list items. Tests on UIState build a scene from text,
 * change the interface, step and read a provider's value, mostly through Stored. The test on
 * PolledUIState adds providers by hand and counts how often their values are assigned. GivenKeys
 * serves as the list's data source, so that a test decides the keys and the moment of a rebuild.
 */
#include "display/events/pointer_event.h"
#include "display/timeline/timeline_director.h"
#include "display/ui/rect_transform.h"
#include "display/ui/widgets/input_field.h"
#include "forms/form/form_manager.h"
#include "forms/ui_extension/scroll_rect.h"
#include "orvanta/asset/asset_manager.h"
#include "project/common.h"
#include "project/ui/list/item_list.h"
#include "support/binding/binding_test.h"
#include "support/binding/screen_test.h"

namespace project {
namespace {

using UIState = ScreenTest;
using PolledUIState = BindingTest;

TEST(UIStateMenus, EachIsListedUnderTheProvidersFolder) {
  // Pairs of type name and menu text. The text is compared exactly, so its leading space and
  // full-width brackets count too.
  const std::pair<std::string_view, std::string_view> entries[] = {
      {"DPFormIsOpen", " 数据提供器/基础功能-界面是否打开"},
      {"DPFormIsOpenForDefaultLayer", " 数据提供器/基础功能-界面是否打开（默认层级）"},
      {"DPFormScaling", " 数据提供器/基础功能-界面缩放比率"},
      {"DPInputFieldText", " 数据提供器/文本输入-文本"},
      {"DPInputForAnyKey", " 数据提供器/输入-任何键按下"},
      {"DPScrollRectDragging", " 数据提供器/滑动列表-是否拖拽中"},
      {"DPScrollRectScrolling", " 数据提供器/滑动列表-是否滑动中"},
      {"DPListItemDataForInt64", " 数据提供器/列表item数据[整数]"},
      {"DPListItemDataIndex", " 数据提供器/列表item数据-索引"},
      {"DPListItemFirstDataForInt64", " 数据提供器/列表首个item数据[整数]"},
      {"DPPlayableDirectorPlaying", " 数据提供器/时间轴播放器-是否播放中"},
  };
  for (const auto& [name, menu] : entries) {
    const TypeInfo* type = TypeRegistry::Find(Format("Project.Tarnwick.DataProvider.{0}", name));
    // An unknown type has to stop the test here, as the next check reads through the pointer.
    ASSERT_NE(type, nullptr) << name;
    EXPECT_EQ(type->Menu(), menu) << name;
  }
}

TEST_F(UIState, AFormIsOpenUntilItsLastInstanceCloses) {
  content.Write("ui/Bag.template", R"({"components": {"UI.Form": {}}})");
  content.Write("ui/Map.template", R"({"components": {"UI.Form": {}}})");
  // The scene goes through Format, so its own braces are doubled and {0} takes the guid of the Bag
  // form.
  Show(Format(R"("Open": {{"components": {{"DPFormIsOpen": {{"formName": "{0}"}}}}}},
      "Any": {{"components": {{"DPFormIsOpenForDefaultLayer": {{}}}}}})",
              AssetManager::AssetPathToGuid("ui/Bag.template")));
  const auto open = [&] { return Stored<Boolean>("Open"); };
  EXPECT_FALSE(open());
  // Another form is opened first: the provider watches Bag by its guid, so Map must leave the flag
  // false.
  FormManager::Open("Map");
  Step();
  EXPECT_FALSE(open());
  FormManager::Open("Bag");
  Step();
  EXPECT_TRUE(open());
  FormManager::Close("Bag");
  Step();
  EXPECT_FALSE(open());
}

TEST_F(UIState, AFieldsTextAndATimelinesPlayAreFollowed) {
  Show(R"("Name": {"components": {"Image": {}, "InputField": {}, "DPInputFieldText": {"inputField": "."}}},
      "NoField": {"components": {"DPInputFieldText": {}}},
      "Rich": {"components": {"Image": {}, "InputField": {}, "DPInputFieldTextForRichText": {"inputField": "."}}},
      "Clip": {"components": {"TimelineDirector": {}, "DPPlayableDirectorPlaying": {"playableDirector": "."}}},
      "NoClip": {"components": {"DPPlayableDirectorPlaying": {}}})");
  EXPECT_EQ(Stored<String>("Name"), "");
  Part<InputField>("Name").SetText("Ann");
  Part<InputField>("Rich").SetText("<b>Bo</b>");
  Step();
  EXPECT_EQ(Stored<String>("Name"), "Ann");
  EXPECT_EQ(Stored<String>("Rich"), "<b>Bo</b>");
  // Without a field this provider has no value at all, whereas the play provider without a
  // timeline, NoClip, still holds false.
  EXPECT_FALSE(Part<DataProvider>("NoField").Value());
  EXPECT_FALSE(Stored<Boolean>("Clip"));
  EXPECT_FALSE(Stored<Boolean>("NoClip"));
  // The provider outlives the timeline it watches; the two frames that follow must neither change
  // the flag nor log an error.
  DestroyNow(Node("Clip")->FindComponent<TimelineDirector>());
  Step(2);
  EXPECT_FALSE(Stored<Boolean>("Clip")) << "a timeline that goes leaves the flag as it was";
  EXPECT_THAT(TakeErrors(), testing::IsEmpty());
}

/// Keys that the test sets, announced as a rebuild.
class GivenKeys : public Component, public IItemListDataSourceOf<int64_t> {
  REFLECTED(GivenKeys);

 public:
  void Initialize() override {}
  void Dispose() override {}
  const std::vector<int64_t>& DataList() const override { return m_Keys; }
  // The keys are stored before the event is raised, so a listener that reads DataList in its
  // handler gets the new ones.
  void Set(std::vector<int64_t> keys) {
    m_Keys = std::move(keys);
    OnListRebuild.Raise(false);
  }

 private:
  std::vector<int64_t> m_Keys;
};

DESCRIBE(GivenKeys, "Test");

// A scroll rests once its content has moved less than 0.2 since the last scroll event: at an event, or in a frame at
// least two after it; never while it is dragged.
TEST_F(UIState, AScrollIsMovingUntilItsContentRests) {
  Show(R"("View": {"components": {"UI.ScrollRect": {"movement": 0, "inertia": false}}},
      "Moving": {"components": {"DPScrollRectScrolling": {"targetScrollRect": "/View"}}})");
  auto& view = Part<forms::ScrollRect>("View");
  // The content is made after the scene is shown and then handed to the view, which leaves the
  // test a pointer to move it by.
  const Ptr<RectTransform> content = SceneObject::Create("Content", view.Owner())->AddComponent<RectTransform>();
  view.content = content;
  const auto moving = [&] { return Stored<Boolean>("Moving"); };
  // The view raises its scroll event in the frame that the content moved in.
  const auto scrollTo = [&](float y) {
    content->SetPosition({0, y, 0});
    Step();
  };
  const Ref<PointerEvent> finger = Make<PointerEvent>();
  EXPECT_FALSE(moving());
  view.OnBeginDrag(*finger);
  // From 0 to 0.1 is less than 0.2, but the drag alone keeps the flag true.
  scrollTo(0.1f);
  EXPECT_TRUE(moving()) << "dragged, however little it moved";
  Step(4);
  EXPECT_TRUE(moving()) << "still dragged";
  view.OnEndDrag(*finger);
  // Released, the content goes from 0.1 to 1, a move of 0.9, so this event still counts as
  // movement. The two frames of rest are counted from here.
  scrollTo(1);  // gliding on
  EXPECT_TRUE(moving());
  Step();
  EXPECT_TRUE(moving()) << "the frame after an event";
  Step();
  EXPECT_FALSE(moving()) << "two frames on, and still";

  view.OnBeginDrag(*finger);
  scrollTo(2);
  view.OnEndDrag(*finger);
  // From 2 to 2.15 is a move of 0.15, below 0.2, so the scroll rests at the event itself, without
  // waiting two frames.
  scrollTo(2.15f);
  EXPECT_FALSE(moving()) << "an event that moved it less than 0.2";
}

// What is polled frame after frame is assigned only when it changes: every assignment, even of the same value, is
// announced.
TEST_F(PolledUIState, IsAssignedOnlyWhenItChanges) {
  const Ptr<forms::ScrollRect> view = SceneObject::Create("View")->AddComponent<forms::ScrollRect>();
  const Ptr<TimelineDirector> clip = SceneObject::Create("Clip")->AddComponent<TimelineDirector>();
  const std::map<std::string, Ptr<DataProvider>> providers = {
      {"dragged",
       AddBound("Project.Tarnwick.DataProvider.DPScrollRectDragging", {{"targetScrollRect", Ref<Component>(view)}})},
      {"key", AddBound("Project.Tarnwick.DataProvider.DPInputForAnyKey")},
      {"playing", AddBound("Project.Tarnwick.DataProvider.DPPlayableDirectorPlaying",
                           {{"playableDirector", Ref<Component>(clip)}})},
  };
  // The starting values are checked before the subscription below, so the assignments that set
  // them up are not counted.
  for (const auto& [name, provider] : providers) ASSERT_FALSE(Shown<Boolean>(provider)) << name;
  std::map<std::string, int> assigned = {{"dragged", 0}, {"key", 0}, {"playing", 0}};
  // The event is static and covers Booleans in general, so the target is matched with the value
  // object of each provider: a match adds 1, another Boolean adds 0.
  const Subscription sets = Boolean::OnSetEvent.Subscribe([&](Ptr<ObjectOf<bool>> target, bool, bool) {
    for (const auto& [name, provider] : providers) assigned[name] += Same(target, provider->Value());
  });
  Step(3);
  EXPECT_EQ(assigned, (std::map<std::string, int>{{"dragged", 0}, {"key", 0}, {"playing", 0}}));

  view->OnBeginDrag(*Make<PointerEvent>());
  // Three frames of an unbroken drag give one assignment, made when false turned into true.
  Step(3);
  EXPECT_TRUE(Shown<Boolean>(providers.at("dragged")));
  EXPECT_EQ(assigned, (std::map<std::string, int>{{"dragged", 1}, {"key", 0}, {"playing", 0}}));
}

TEST_F(UIState, ListItemsShowTheirKeysAndIndexesAndTheListItsFirstKey) {
  // The item template lies under Parked. Its data provider sits on the item itself, and the index
  // provider on the child Index points up to it.
  Show(R"("List": {"components": {"GivenKeys": {}, "ItemListViewForInt64": {"dataSource": ":GivenKeys",
        "content": "Content", "suppressedItemContainer": "Parked", "controller": {"itemTemplate": "Parked/Item"}}},
      "children": {"Content": {}, "Parked": {"components": {"RectTransform": {}}, "children": {
        "Item": {"components": {"DPListItemDataForInt64": {}},
          "children": {"Index": {"components": {"DPListItemDataIndex": {"component": "..:DPListItemDataForInt64"}}}}}}}}},
    "First": {"components": {"DPListItemFirstDataForInt64": {"listView": "/List"}}},
    "NotAnItem": {"components": {"DPListItemDataIndex": {"component": "/First"}}})");
  // With no keys set yet, the first key reads 0. An index provider whose component belongs to no
  // list item gives -1, which cannot be mistaken for a position.
  EXPECT_EQ(Stored<Int64>("First"), 0);
  EXPECT_EQ(Stored<Int64>("NotAnItem"), -1);
  Part<GivenKeys>("List").Set({30, 10, 20});
  Step();
  EXPECT_EQ(Stored<Int64>("First"), 30);
  // Writes a row as key@index, so one string checks both providers of an item, and the length of
  // the result checks the number of rows.
  const auto shown = [&] {
    std::vector<std::string> items;
    const Ptr<SceneObject> content = Node("List/Content");
    for (int i = 0; i < content->ChildCount(); ++i) {
      const Ptr<SceneObject> item = content->Child(i);
      items.push_back(Format("{0}@{1}", Shown<Int64>(item->FindComponent<DataProvider>()),
                             Shown<Int64>(item->FindChild("Index")->FindComponent<DataProvider>())));
    }
    return items;
  };
  EXPECT_THAT(shown(), testing::ElementsAre("30@0", "10@1", "20@2"));
  // Two keys replace three in another order: the content loses a row, 30 moves from index 0 to 1,
  // and the first key becomes 20.
  Part<GivenKeys>("List").Set({20, 30});
  Step();
  EXPECT_THAT(shown(), testing::ElementsAre("20@0", "30@1"));
  EXPECT_EQ(Stored<Int64>("First"), 20);
}

}  // namespace
}  // namespace project
