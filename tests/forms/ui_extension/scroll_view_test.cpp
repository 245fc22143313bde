#include "forms/ui_extension/scroll_view.h"
#include "display/render/screen.h"
#include "forms/common.h"

#include "forms/ui_extension/scroll_view_for_free.h"
#include "support/forms/form_fixture.h"

namespace forms {
namespace {

using testing::ElementsAre;

class ScrollViews : public FormTest {
 protected:
  /// A view of 700 by 300 with items of 100 by 100, which are named by their numbers.
  template <class View>
  Ptr<View> AddView(const std::string& fields, const std::string& scrolling, const std::string& corner,
                    const std::string& itemPivot = "[0.5, 0.5]") {
    const std::string name = Format("view{0}", ++m_Views);
    content.Write(name + ".template", R"({"components": {"RectTransform": {"sizeDelta": [700, 300]}, "Image": {},
        "UI.ScrollRect": {"content": "Content", "inertia": false, )" +
                                          scrolling + R"(},
        ")" + std::string(TypeOf<View>().FullName()) +
                                          R"(": {"m_Item": "Content/Item", )" + fields + R"(}},
      "children": {"Content": {
        "components": {"RectTransform": {"anchorMin": )" +
                                          corner + R"(, "anchorMax": )" + corner + R"(, "pivot": )" + corner +
                                          R"(, "sizeDelta": [700, 300]}},
        "children": {"Item": {"components": {"RectTransform": {"pivot": )" +
                                          itemPivot + R"(}, "Image": {}}}}}}})");
    const Ptr<View> view = AssetManager::InstantiateAsset(name, root)->template FindComponent<View>();
    view->ItemUpdate.Add([this](Ptr<ScrollViewBase>, Ptr<SceneObject> item, int32_t number) {
      item->SetName(ToText(number));
      updates.push_back(number);
    });
    Step();
    return view;
  }
  Ptr<ScrollView> AddGrid(const std::string& scrolling = R"("horizontal": false)",
                          const std::string& itemPivot = "[0.5, 0.5]") {
    return AddView<ScrollView>(R"("m_Padding": [20, 5, 20, 15], "m_ItemMargin": 10)", scrolling, "[0, 1]", itemPivot);
  }
  static RectTransform& ContentOf(Ptr<ScrollViewBase> view) { return *view->GetScrollRect()->content; }

  std::vector<int32_t> updates;

 private:
  int m_Views = 0;
};

TEST_F(ScrollViews, AGridSizesItsContentAndRefreshesWhatRemains) {
  // The item's own pivot is at its corner: cells are placed by their centres all the same.
  const Ptr<ScrollView> view = AddGrid(R"("horizontal": false)", "[0, 1]");
  view->ReloadData(13);
  EXPECT_EQ(ContentOf(view).Size(), (Vec2{700, 340}));
  EXPECT_EQ(RectTransform::Of(view->GetItem(7))->AnchoredPosition(), (Vec2{180, -165}));
  EXPECT_EQ(updates.size(), 26u) << "once as it is shown, and once for the reload";

  updates.clear();
  view->ItemReload.Add([this](Ptr<ScrollViewBase>) { updates.push_back(0); });
  view->ReloadData(2);
  EXPECT_THAT(updates, ElementsAre(1, 2, 0)) << "the reload is told after the items that remain are refreshed";
  EXPECT_FALSE(view->GetItem(2));
  EXPECT_EQ(view->FindAllInChildren<Image>().size(), 3u);

  view->GetRectTransform()->SetSize({200, 300});
  view->ReloadData(2);
  EXPECT_EQ(RectTransform::Of(view->GetItem(1))->AnchoredPosition(), (Vec2{70, -165}));
}

// Wherever the template stands, even out of the content's plane, its copies stand in their cells and in that plane.
TEST_F(ScrollViews, ItemsStandInTheirCellsWhereverTheTemplateStood) {
  const Ptr<ScrollView> view = AddGrid(R"("horizontal": false)", R"([0.5, 0.5], "position": [30, 40, 7])");
  view->ReloadData(2);
  for (const int32_t index : {0, 1}) {
    const RectTransform& item = *RectTransform::Of(view->GetItem(index));
    EXPECT_EQ(item.LocalPosition().z, 0) << index;
  }
  EXPECT_EQ(RectTransform::Of(view->GetItem(1))->AnchoredPosition(), (Vec2{180, -55}));
}

TEST_F(ScrollViews, EveryCellInTheViewportHasItsItemHoweverLongTheList) {
  for (const bool vertical : {true, false}) {
    SCOPED_TRACE(vertical);
    const Ptr<ScrollView> view = AddGrid(vertical ? R"("horizontal": false)" : R"("vertical": false)");
    const int across = vertical ? 6 : 2;
    view->ReloadData(60'000);
    for (const float distance : {0.f, 37.f, 115.f, 5'000.f, 4'891.f, 1'000'003.f}) {
      view->JumpToDestination(vertical ? Vec2{0, distance} : Vec2{-distance, 0});
      Step();
      for (int index = 0; index < view->ItemCount(); ++index) {
        const float start = (vertical ? 5 : 20) + static_cast<float>(index / across) * 110 - distance;
        if (start < -100 || start > (vertical ? 300 : 700)) continue;
        ASSERT_TRUE(view->GetItem(index)) << index << " at " << distance;
        EXPECT_EQ(view->GetItem(index)->Name(), ToText(index + 1));
      }
    }
    EXPECT_LE(ContentOf(view).Owner()->ChildCount(), 31);
  }
}

// A grid that scrolls neither way has no lines to leave out of sight: it shows every item.
TEST_F(ScrollViews, AGridThatScrollsNeitherWayShowsEveryItem) {
  const Ptr<ScrollView> view = AddGrid(R"("horizontal": false, "vertical": false)");
  view->ReloadData(20);
  for (int index = 0; index < 20; ++index) EXPECT_TRUE(view->GetItem(index)) << index;
}

// A cell far larger than the view across its scrolling stands in it all the same, though its centre lies beyond it.
TEST_F(ScrollViews, ACellWiderThanTheViewAcrossTheScrollingIsShown) {
  for (const bool vertical : {true, false}) {
    SCOPED_TRACE(vertical);
    const Ptr<ScrollView> view = AddGrid(vertical ? R"("horizontal": false)" : R"("vertical": false)");
    RectTransform::Of(view->Item())->SetSize(vertical ? Vec2{1500, 100} : Vec2{100, 700});
    view->ReloadData(3);
    for (int index = 0; index < 3; ++index) EXPECT_TRUE(view->GetItem(index)) << index;
    // Scrolled a little, each keeps its item.
    view->JumpToDestination(vertical ? Vec2{0, 30} : Vec2{-30, 0});
    Step();
    for (int index = 0; index < 3; ++index) EXPECT_TRUE(view->GetItem(index)) << index << " scrolled";
  }
}

// Across the scrolling, a cell whose centre lies beyond the band still counts while an edge of it touches the band:
// the viewport's right edge, or a cell's width beyond its left one.
TEST_F(ScrollViews, ACellTouchingTheBandAcrossTheScrollingHasItsItem) {
  const Ptr<ScrollView> view = AddGrid(R"("movement": "Unrestricted")");
  view->ReloadData(6);
  struct Case {
    float shift;
    int32_t index;
    bool shown;
  };
  // The first column spans 20 to 120 and the sixth 570 to 670, in a view 700 wide.
  for (const Case& each : {Case{680, 0, true}, Case{681, 0, false}, Case{-770, 5, true}, Case{-771, 5, false}}) {
    ContentOf(view).SetAnchoredPosition({each.shift, 0});
    Step();
    EXPECT_EQ(static_cast<bool>(view->GetItem(each.index)), each.shown) << each.shift;
  }
}

// Along the scrolling the band holds its edges: a row whose lower edge lies a cell's height above the viewport's top,
// or whose upper edge lies on its bottom, still has its items.
TEST_F(ScrollViews, ARowOnTheBandsEdgeAlongTheScrollingHasItsItems) {
  const Ptr<ScrollView> view = AddGrid(R"("horizontal": false, "movement": "Unrestricted")");
  view->ReloadData(18);
  struct Case {
    float shift;
    int32_t index;
    bool shown;
  };
  // The first row spans -5 to -105 and the third -225 to -325, in a view 300 high; the band reaches 100 above it.
  for (const Case& each : {Case{205, 0, true}, Case{206, 0, false}, Case{-75, 12, true}, Case{-76, 12, false}}) {
    ContentOf(view).SetAnchoredPosition({0, each.shift});
    Step();
    EXPECT_EQ(static_cast<bool>(view->GetItem(each.index)), each.shown) << each.shift;
  }
}

TEST_F(ScrollViews, JumpsStayWithinTheContent) {
  const Ptr<ScrollView> view = AddGrid();
  view->ReloadData(60);
  view->JumpToBottom();
  EXPECT_EQ(ContentOf(view).AnchoredPosition(), (Vec2{0, 810}));
  view->JumpToItem(60);
  EXPECT_EQ(ContentOf(view).AnchoredPosition(), (Vec2{0, 810}));
  view->JumpToItem(24, {0, 0.5f});
  EXPECT_EQ(ContentOf(view).AnchoredPosition(), (Vec2{0, 395}));
  EXPECT_EQ(view->GetItemPosition(0, {1, 7}), Vec2());
  EXPECT_EQ(view->GetItemPosition(59, {}), (Vec2{0, 810}));
  view->ReloadData(60, /*revertPosition=*/true);
  EXPECT_EQ(ContentOf(view).AnchoredPosition(), Vec2());
}

TEST_F(ScrollViews, AClickNamesItsItemAndADragIsNoClick) {
  const Ptr<ScrollView> view = AddGrid();
  std::vector<int32_t> clicks;
  view->ItemClick.Add(
      [&](Ptr<ScrollViewBase>, Ptr<SceneObject>, int32_t number, PointerEvent&) { clicks.push_back(number); });
  view->ReloadData(600);
  DragBy(view->GetItem(12), {0, 280}, 20);
  EXPECT_FALSE(view->GetItem(0));
  EXPECT_FALSE(view->GetScrollRect()->IsDragging());
  Click(view->GetItem(21));
  EXPECT_THAT(clicks, ElementsAre(22));

  // Switched off in the middle of a drag, it never hears of the drag's end.
  PressAt(ScreenCenterOf(view->GetItem(21)));
  MoveTo(ScreenCenterOf(view->GetItem(21)) + Vec2{0, 60});
  ASSERT_TRUE(view->GetScrollRect()->IsDragging());
  view->GetScrollRect()->SetEnabled(false);
  ReleaseAt(ScreenCenterOf(view->GetItem(21)));
  view->GetScrollRect()->SetEnabled(true);
  clicks.clear();
  Click(view->GetItem(21));
  EXPECT_THAT(clicks, ElementsAre(22)) << "a click again";

  // Each edge of an item is the item's.
  clicks.clear();
  const Ptr<RectTransform> item = RectTransform::Of(view->GetItem(27));
  const Rect box = item->LocalRect();
  for (const Vec2 edge : {Vec2{box.x, box.Center().y}, Vec2{box.Max().x, box.Center().y}, Vec2{box.Center().x, box.y},
                          Vec2{box.Center().x, box.Max().y}}) {
    ClickAt(item->LocalToScreen(edge));
  }
  EXPECT_THAT(clicks, ElementsAre(28, 28, 28, 28));
}

TEST_F(ScrollViews, OneWithoutATemplateSaysSo) {
  AddRect(root, "List")->Owner()->AddComponent<ScrollView>();
  Step(2);
  EXPECT_THAT(TakeErrors(), ElementsAre("列表的子条目对象没有配置！"));
}

TEST_F(ScrollViews, AFreeLayoutFramesItsItemsAndKeepsTheOneJumpedTo) {
  const auto view = AddView<ScrollViewForFree>(R"("m_Padding": [10, 0, 0, 0])", R"("vertical": true)", "[0, 0]");
  const auto transformOf = [&](int index) { return view->GetItem(index)->GetTransform(); };
  int changes = 0;
  view->ItemPositionChangedEvent.Add([&] { ++changes; });
  view->ReloadData(2);
  Step(2);
  transformOf(0)->SetLocalPosition({-100, 50, 0});
  transformOf(1)->SetLocalPosition({400, -150, 0});
  Step();
  EXPECT_EQ(ContentOf(view).Size(), (Vec2{1790, 920}));
  EXPECT_EQ(transformOf(0)->LocalPosition(), (Vec3{650, 560, 0}));

  view->JumpToItem(1, {0.5f, 0.5f});
  changes = 0;
  Step(3);
  EXPECT_EQ(changes, 0);

  transformOf(0)->SetLocalPosition({-900, -500, 0});
  Step();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(transformOf(1)->LocalPosition() - transformOf(0)->LocalPosition(), (Vec3{1300, 350, 0}));
  EXPECT_EQ(ScreenCenterOf(view->GetItem(1)), ScreenCenterOf(view));
}

TEST_F(ScrollViews, AFreeLayoutGoesBackToTheItemJumpedToWhenAResizeChangesIt) {
  const auto view = AddView<ScrollViewForFree>(R"("m_Padding": [0, 0, 0, 0])", R"("vertical": true)", "[0, 0]");
  view->ItemUpdate.Add([](Ptr<ScrollViewBase>, Ptr<SceneObject> item, int32_t number) {
    item->GetTransform()->SetLocalPosition(number == 1 ? Vec3{-100, 50, 0} : Vec3{400, -150, 0});
  });
  view->ReloadData(2);
  Step(2);
  view->JumpToItem(0, {0.5f, 0.5f});
  Step(2);
  // Dragged to the other item.
  const Vec2 dragged = view->GetItemPosition(1, {0.5f, 0.5f});
  ContentOf(view).SetAnchoredPosition(dragged);
  Step(2);

  // A viewport of another size leaves the layout as it was, and the content where it was dragged.
  view->GetRectTransform()->SetSize({300, 700});
  Step(3);
  EXPECT_EQ(ContentOf(view).AnchoredPosition(), dragged);
  EXPECT_EQ(ContentOf(view).Size(), (Vec2{500, 200} + FormManager::Resolution));

  // A window of another size changes the room round the items: laid out again, it shows the item last jumped to.
  const Vec2 screen = Screen::Size();
  const ScopeExit restore([&] { Screen::SetSize(static_cast<int>(screen.x), static_cast<int>(screen.y)); });
  const Vec2 before = FormManager::Resolution;
  Screen::SetSize(static_cast<int>(screen.x), static_cast<int>(screen.y * 1.5f));
  Step(3);
  ASSERT_NE(FormManager::Resolution, before);
  EXPECT_EQ(ContentOf(view).Size(), (Vec2{500, 200} + FormManager::Resolution));
  EXPECT_EQ(ScreenCenterOf(view->GetItem(0)), ScreenCenterOf(view));

  // A viewport grown past the items and the room round them: they are centred in a content of its size.
  const Vec2 wide = Vec2{600, 300} + FormManager::Resolution;
  view->GetRectTransform()->SetSize(wide);
  Step(3);
  EXPECT_EQ(ContentOf(view).Size(), wide);
  const Vec2 middle = (ScreenCenterOf(view->GetItem(0)) + ScreenCenterOf(view->GetItem(1))) / 2;
  EXPECT_EQ(middle, ScreenCenterOf(view));
}

// The view's size is watched: a resize alone, with the items where they were, gives the content the new shape.
TEST_F(ScrollViews, AFreeLayoutTakesTheShapeOfAResizedView) {
  const auto view = AddView<ScrollViewForFree>(R"("m_Padding": [0, 0, 0, 0], "m_AspectRatioFitter": true)",
                                               R"("vertical": true)", "[0, 0]");
  view->ItemUpdate.Add([](Ptr<ScrollViewBase>, Ptr<SceneObject> item, int32_t number) {
    item->GetTransform()->SetLocalPosition(number == 1 ? Vec3{-100, 50, 0} : Vec3{400, -150, 0});
  });
  view->ReloadData(2);
  Step(2);
  // The items span 500 by 200; the half screens round them add 1280 by 720.
  for (const auto& [size, height] :
       {std::pair{Vec2{700, 300}, 500.f * 300 / 700}, {Vec2{300, 700}, 500.f * 700 / 300}}) {
    view->GetRectTransform()->SetSize(size);
    Step(2);
    EXPECT_FLOAT_EQ(ContentOf(view).Size().x, 500 + 1280) << size.x;
    EXPECT_NEAR(ContentOf(view).Size().y, height + 720, 0.01) << size.x;
  }
  // Whose scroll rectangle, switched off, reports no change of the view.
  view->GetScrollRect()->SetEnabled(false);
  view->GetRectTransform()->SetSize({700, 300});
  Step(2);
  EXPECT_NEAR(ContentOf(view).Size().y, 500.f * 300 / 700 + 720, 0.01) << "with its scrolling off";
}

// Half the screen's design resolution is kept round the items: a screen of another shape changes that room, though the
// view keeps its size.
TEST_F(ScrollViews, AFreeLayoutKeepsHalfTheScreenRoundItsItems) {
  const auto view = AddView<ScrollViewForFree>(R"("m_Padding": [0, 0, 0, 0])", R"("vertical": true)", "[0, 0]");
  view->ItemUpdate.Add([](Ptr<ScrollViewBase>, Ptr<SceneObject> item, int32_t number) {
    item->GetTransform()->SetLocalPosition(number == 1 ? Vec3{-100, 50, 0} : Vec3{400, -150, 0});
  });
  view->ReloadData(2);
  Step(2);
  // The items span 500 by 200. The design resolution follows the screen's height, or its width on a narrow screen.
  for (const auto& [width, height, resolution] :
       {std::tuple{2400, 1080, Vec2{1600, 720}}, {2560, 1920, Vec2{1280, 960}}, {1280, 720, Vec2{1280, 720}}}) {
    Screen::SetSize(width, height);
    Step(2);
    EXPECT_EQ(ContentOf(view).Size(), Vec2(500, 200) + resolution) << width << " by " << height;
  }
}

TEST_F(ScrollViews, AFreeLayoutFramesAnItemAddedWithinItsBounds) {
  const auto view = AddView<ScrollViewForFree>(R"("m_Padding": [10, 0, 0, 0])", R"("vertical": true)", "[0, 0]");
  // Numbered from 1; the third lies within the frame of the other two.
  view->ItemUpdate.Add([](Ptr<ScrollViewBase>, Ptr<SceneObject> item, int32_t number) {
    item->GetTransform()->SetLocalPosition(number == 1 ? Vec3{-100, 50, 0} : number == 2 ? Vec3{400, -150, 0} : Vec3{});
  });
  const auto positionOf = [&](int index) { return view->GetItem(index)->GetTransform()->LocalPosition(); };
  view->ReloadData(2);
  Step(2);
  const Vec3 first = positionOf(0);
  view->ReloadData(3);
  Step(2);
  EXPECT_EQ(positionOf(0), first) << "the frame is as it was";
  EXPECT_EQ(positionOf(2) - positionOf(0), (Vec3{100, -50, 0})) << "and the new item is in it";
}

// An item counts as moved from a tenth of a canvas unit off where the layout put it; less is rounding, and leaves the
// layout as it is. With no room round them, the items span more than the view, so the first one is laid out at zero,
// where a tenth is exact.
TEST_F(ScrollViews, AFreeLayoutLaysOutAgainForAMoveOfATenthOfAUnit) {
  const auto view = AddView<ScrollViewForFree>(R"("m_Padding": [-0.5, -0.5, -0.5, -0.5], "m_PaddingUsePercent": true)",
                                               R"("vertical": true)", "[0, 0]");
  int changes = 0;
  view->ItemPositionChangedEvent.Add([&] { ++changes; });
  view->ReloadData(2);
  Step(2);
  const Ptr<Transform> first = view->GetItem(0)->GetTransform();
  first->SetLocalPosition({-100, 50, 0});
  view->GetItem(1)->GetTransform()->SetLocalPosition({1300, 650, 0});
  Step();
  ASSERT_EQ(first->LocalPosition(), Vec3());
  changes = 0;
  first->SetLocalPosition({0.09f, 0, 0});
  Step();
  EXPECT_EQ(changes, 0);
  first->SetLocalPosition({0.1f, 0, 0});
  Step();
  EXPECT_EQ(changes, 1);
}

TEST_F(ScrollViews, AFreeLayoutCanTakeTheViewportsShape) {
  const auto view = AddView<ScrollViewForFree>(
      R"("m_Padding": [-0.5, -0.5, -0.5, -0.5], "m_PaddingUsePercent": true, "m_AspectRatioFitter": true)",
      R"("vertical": true)", "[0, 0]");
  view->ItemUpdate.Add([](Ptr<ScrollViewBase>, Ptr<SceneObject> item, int32_t number) {
    item->GetTransform()->SetLocalPosition({1400.f * number, 0, 0});
  });
  view->ReloadData(2);
  Step(2);
  EXPECT_EQ(ContentOf(view).Size(), (Vec2{1400, 600}));
  EXPECT_EQ(view->GetItem(1)->GetTransform()->LocalPosition(), (Vec3{1400, 300, 0}));

  // A view of no width has no shape to take.
  view->GetRectTransform()->SetSize({0, 300});
  view->SetLayoutDirty();
  Step(2);
  EXPECT_EQ(ContentOf(view).Size(), (Vec2{1400, 300}));
  // Nor one of no height, whatever the shape of the items' frame.
  view->ItemUpdate.Add([](Ptr<ScrollViewBase>, Ptr<SceneObject> item, int32_t number) {
    item->GetTransform()->SetLocalPosition({1400.f * number, 100.f * number, 0});
  });
  view->GetRectTransform()->SetSize({700, 0});
  view->ReloadData(2);
  Step(2);
  EXPECT_EQ(ContentOf(view).Size(), (Vec2{1400, 100}));
  EXPECT_EQ(view->GetItem(1)->GetTransform()->LocalPosition(), (Vec3{1400, 100, 0}));
}

}  // namespace
}  // namespace forms
