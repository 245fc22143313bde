/*
 * Lays out the life-ability tree in columns from the ability tables, draws its items and the lines
 * between them, and reports which stages a scroll view shows. The columns are computed once and
 * shared through a static cache, while a DRLifeAbility keeps its own links and, in the same order,
 * their images. Execute lays out further columns when the level has risen above the highest one
 * seen, and otherwise recolours the links; a change of the learned list recolours just the links
 * it touches. DPDisplayingLifeAbilityStageTid reads stageXPositionMap, which LayOut fills, so a
 * stage counts there once its first column is laid.
 */
#include "project/bound/player/life_ability_renderers.h"

#include "base/system/fresh_start.h"
#include "binding/base/attributes.h"
#include "binding/provider/storage/storage.h"
#include "engine/scene/instantiate.h"
#include "forms/ui_extension/scroll_rect.h"
#include "rules/table/life_abilities.schema.h"

namespace project {
namespace {

using Column = std::vector<Tid>;

// The layout depends on the tables alone, so the renderers share it. A reference from
// AbilityIdsList lasts only until a fresh start resets this; fetch it anew rather than keep it.
[[clang::no_destroy]] std::optional<DRLifeAbility::Columns> s_AbilityIdsList;
ON_FRESH_START(LifeAbilityColumns) { s_AbilityIdsList.reset(); }

// 0 stands for no ability, so an ability without a row or a successor matches none of the non-zero
// ids that Align compares with.
Tid FirstNext(Tid ability) {
  const RowPtr<LifeAbilityTable> row = LifeAbilityTable::Get(ability);
  return row && !row->next_ability.empty() ? row->next_ability.front() : 0;
}

// Pushes the entry at the position, and everything below it, down by count rows; 0 marks an empty
// cell. The position may be at most the column's size.
void InsertEmpty(Column& column, size_t position, size_t count) {
  column.insert(column.begin() + static_cast<std::ptrdiff_t>(position), count, 0);
}

/// Aligns columns[index] against the columns before it: an ability stays only in its rightmost column, and stands no
/// higher than the highest ability whose first successor it is.
void Align(DRLifeAbility::Columns& columns, size_t index) {
  // The first pass pulls predecessors down to their successor's row; the second, below, pushes
  // successors down to their predecessors.
  for (size_t row = 0; row < columns[index].size(); ++row) {
    const Tid ability = columns[index][row];
    if (ability == 0) continue;
    for (size_t earlier = index; earlier-- > 0;) {
      Column& column = columns[earlier];
      std::ranges::replace(column, ability, Tid{0});
      // Only predecessors above the ability move. With the ability in row 2 and its predecessor in
      // row 0, two empty cells go in before the predecessor, which then stands in row 2 as well.
      for (size_t above = 0; above < column.size() && above < row; ++above) {
        if (column[above] == 0 || FirstNext(column[above]) != ability) continue;
        InsertEmpty(column, above, row - above);
        // The shift can upset the earlier column's own alignment with the columns before it, so
        // that column is aligned again. The index shrinks with each recursion, which therefore
        // ends at column 0.
        Align(columns, earlier);
        // Ends the scan, so at most one predecessor per earlier column is moved for this ability.
        above = row;
      }
    }
  }
  Column& column = columns[index];
  // An ability in row 1 whose predecessors stand in rows 3 and 4 gets 3 as the highest, and two
  // empty cells before it bring it to row 3.
  for (size_t row = 0; row < column.size(); ++row) {
    if (column[row] == 0) continue;
    std::optional<size_t> highest;
    for (size_t earlier = 0; earlier < index; ++earlier) {
      for (size_t other = 0; other < columns[earlier].size(); ++other) {
        if (columns[earlier][other] != 0 && FirstNext(columns[earlier][other]) == column[row]) {
          highest = std::min(highest.value_or(other), other);
        }
      }
    }
    if (highest && row < *highest) {
      InsertEmpty(column, row, *highest - row);
      // The ability itself now stands in this row, so the loop goes on with the cell below it
      // instead of meeting it again.
      row = *highest;
    }
  }
}

/// The stage of a column's first ability, 0 for none.
int64_t StageOf(const Column& column) {
  for (const Tid ability : column) {
    if (ability == 0) continue;
    const RowPtr<LifeAbilityTable> row = LifeAbilityTable::Get(ability);
    // The first ability decides even when its row is missing; the ones below it are not tried.
    return row ? row->stage : 0;
  }
  return 0;
}

/// A missing stage is always shown.
int64_t LevelOfStage(int64_t stage) {
  const RowPtr<LifeAbilityStageTable> row = LifeAbilityStageTable::Get(stage);
  return row ? row->level : 0;
}

// Measures a sprite by showing it on the image for a moment, then puts back the sprite that was
// there, so the caller still has to choose what is shown.
Vec2 SpriteSize(const Ptr<Image>& image, const Ref<Sprite>& sprite) {
  const Ref<Sprite> shown = image->GetSprite();
  image->SetSprite(sprite);
  const Vec2 size = image->NativeSize();
  image->SetSprite(shown);
  return size;
}

// The position is the rectangle's centre, measured from the parent's top left corner, so lower
// rows have a more negative y.
void Place(const Ptr<RectTransform>& rect, Vec2 position, Vec2 size) {
  rect->SetAnchors({0, 1}, {0, 1});
  rect->SetPivot({0.5f, 0.5f});
  rect->SetSizeDelta(size);
  rect->SetAnchoredPosition(position);
}

}  // namespace

// Columns grow along next_ability, starting from the abilities that need no other; an ability that
// cannot be reached from those gets no cell. The links drawn later come from necessary_ability
// instead.
DRLifeAbility::Columns DRLifeAbility::LayOutColumns() {
  Columns columns(1);
  for (const LifeAbilityTable& row : LifeAbilityTable::Get()) {
    if (row.necessary_ability.empty()) columns[0].push_back(row.tid);
  }
  // A table with a cycle would grow for ever: no tree has more columns than abilities.
  const size_t most = LifeAbilityTable::Get().size() + 1;
  while (columns.size() <= most) {
    Column next;
    for (const Tid ability : columns.back()) {
      // Align leaves empty cells in the column, and these have no successors.
      const RowPtr<LifeAbilityTable> row = ability ? LifeAbilityTable::Get(ability) : nullptr;
      if (!row) continue;
      for (const Tid successor : row->next_ability) {
        if (std::ranges::find(next, successor) == next.end()) next.push_back(successor);
      }
    }
    if (next.empty()) return columns;
    columns.push_back(std::move(next));
    // Aligning a new column can still move or empty cells in the earlier ones, so a cell's
    // position is final only when the last column is done.
    Align(columns, columns.size() - 1);
  }
  Log::Error("LifeAbilityTable: the abilities' next_ability form a cycle; the tree stops at {0} columns", most);
  return columns;
}

const DRLifeAbility::Columns& DRLifeAbility::AbilityIdsList() {
  if (!s_AbilityIdsList) s_AbilityIdsList = LayOutColumns();
  return *s_AbilityIdsList;
}

// The cell must lie inside the current columns: at() throws for one outside.
Tid DRLifeAbility::At(const Cell& cell) {
  const Columns& columns = AbilityIdsList();
  return columns.at(static_cast<size_t>(cell.column)).at(static_cast<size_t>(cell.row));
}

bool DRLifeAbility::IsLearned(Tid ability) const {
  const Ptr<List<Int64>> learned = dpLearnedAbilityList.Value();
  if (!learned) return false;
  for (int index = 0; index < learned->Count(); ++index) {
    if (learned->GetItem(index)->Value() == ability) return true;
  }
  return false;
}

// The left part of a link is shared by the run of links that directly follow it from the same
// ability, so it is lit if the right end of any of them is learned. With links 1 to 2, 1 to 3 and
// 4 to 5, learning 3 lights the left part of the first two, while learning 2 lights only the
// first.
bool DRLifeAbility::LeftStudied(size_t index) const {
  if (IsLearned(At(m_PointList[index].right))) return true;
  const Tid left = At(m_PointList[index].left);
  for (size_t next = index + 1; next < m_PointList.size() && At(m_PointList[next].left) == left; ++next) {
    if (IsLearned(At(m_PointList[next].right))) return true;
  }
  return false;
}

void DRLifeAbility::Execute() {
  Watch(dpLevel);
  WatchItems(dpLearnedAbilityList.Provider());
  // The containers and the item size must be there before LayOut, because DrawLink parents its
  // images to the one and computes its positions from the other.
  MakeContainers();
  const Ptr<RectTransform> item = itemTemplate ? itemTemplate->FindComponent<RectTransform>() : nullptr;
  m_ItemSize = item ? item->Size() : Vec2();
  const int64_t level = dpLevel.Or(0);
  // The highest level seen is kept, so a falling level takes no columns away.
  if (level <= m_LevelLastTime) return Recolour();
  m_LevelLastTime = level;
  LayOut(level);
}

void DRLifeAbility::MakeContainers() {
  for (auto [name, container] : {std::pair{"UnstudiedLinesContainer", &m_UnstudiedLinesContainer},
                                 {"StudiedLinesContainer", &m_StudiedLinesContainer},
                                 {"PointsContainer", &m_PointsContainer}}) {
    if (*container) continue;
    const Ptr<RectTransform> rect = SceneObject::Create(name, Owner())->FindOrAddComponent<RectTransform>();
    // Stretched over the whole owner, the containers share one rectangle, so a line keeps its
    // place when ShowLine moves it from one to another.
    rect->SetAnchors({0, 0}, {1, 1});
    rect->SetSizeDelta({});
    *container = rect;
  }
}

void DRLifeAbility::LayOut(int64_t level) {
  const Columns& columns = AbilityIdsList();
  const auto firstNew = static_cast<size_t>(m_LaidColumns);
  const size_t firstLink = m_PointList.size();
  // Read before m_LastColumn moves on, so the images made in one call share one number in their
  // names.
  const int32_t nameNumber = m_LastColumn;
  std::optional<int64_t> previousStage;
  size_t column = firstNew;
  for (; column < columns.size(); ++column) {
    const int64_t stage = StageOf(columns[column]);
    // At level 3 a stage of level 4 is laid out and one of level 5 is not. The first column that
    // is too high ends the loop, whatever the stages after it.
    if (LevelOfStage(stage) > level + 1) break;  // stages show one level ahead
    const float x = horizontalDistance * static_cast<float>(column) + horizontalSpace;
    for (size_t row = 0; row < columns[column].size(); ++row) {
      const Tid ability = columns[column][row];
      if (ability == 0 || !itemTemplate) continue;
      const Ptr<SceneObject> item = Instantiate(itemTemplate, Owner());
      const Ptr<RectTransform> rect = item->FindOrAddComponent<RectTransform>();
      rect->SetAnchors({0, 1}, {0, 1});
      rect->SetPivot({0, 1});
      rect->SetAnchoredPosition({x, -verticalDistance * static_cast<float>(row) - verticalSpace});
      item->SetActive(true);
      if (const Ptr<DPStorage> storage = item->FindInChildren<DPStorage>(Inactive::Include)) storage->SetValue(ability);
    }
    // Keeps the x of the stage's first column. The Contains check matters on a later call, where
    // previousStage starts empty although the stage may already have columns.
    if (stage != previousStage && !stageXPositionMap.Contains(stage)) stageXPositionMap.Set(stage, x);
    previousStage = stage;
  }
  if (column == firstNew) return;
  m_LaidColumns = static_cast<int32_t>(column);

  // Only links that end in a new column are missing, since a link's left end lies in an earlier
  // column than its right end. Nearer left columns come first in the list.
  for (size_t right = firstNew; right < column; ++right) {
    for (size_t row = 0; row < columns[right].size(); ++row) {
      const RowPtr<LifeAbilityTable> ability = LifeAbilityTable::Get(columns[right][row]);
      if (!ability) continue;
      for (size_t left = right; left-- > 0;) {
        for (size_t other = 0; other < columns[left].size(); ++other) {
          if (columns[left][other] != 0 && ability->necessary_ability.Contains(columns[left][other])) {
            m_PointList.push_back({{static_cast<int32_t>(left), static_cast<int32_t>(other)},
                                   {static_cast<int32_t>(right), static_cast<int32_t>(row)}});
          }
        }
      }
    }
  }
  // Drawing waits until the links are all gathered, because DrawLink looks at the links after its
  // own to see whether they start from the same ability.
  for (size_t link = firstLink; link < m_PointList.size(); ++link) DrawLink(link, nameNumber);

  m_LastColumn = static_cast<int32_t>(column) - 1;
  if (const Ptr<RectTransform> rect = Owner()->FindComponent<RectTransform>()) {
    // With items 80 wide, a space of 10, a distance of 120 and last column 3, the width is 80 + 20
    // + 360 = 460.
    rect->SetSize(Axis::Horizontal,
                  m_ItemSize.x + 2 * horizontalSpace + horizontalDistance * static_cast<float>(m_LastColumn));
  }
}

void DRLifeAbility::DrawLink(size_t index, int32_t nameNumber) {
  const Link& link = m_PointList[index];
  const float w = m_ItemSize.x, h = m_ItemSize.y;
  // t is the x halfway between the right column and the one before it, and gap is half the free
  // space there. With w 80, distance 120, space 10 and right column 1, t is 40 + 60 + 10 = 110 and
  // gap is 20, which spans 90 to 130: from the left item's right edge to the right item's left
  // edge.
  const float t = w / 2 + (static_cast<float>(link.right.column) - 0.5f) * horizontalDistance + horizontalSpace;
  const float gap = (horizontalDistance - w) / 2;
  const auto y = [&](int32_t row) { return -verticalDistance * static_cast<float>(row) - verticalSpace - h / 2; };
  const float yLeft = y(link.left.row), yRight = y(link.right.row), yMin = std::min(yLeft, yRight);
  const Tid left = At(link.left), right = At(link.right);
  const bool rightStudied = IsLearned(right), leftStudied = LeftStudied(index);

  LinkImages images;
  const Ptr<Image> rightLine = NewImage(Format("RightLine {0}", nameNumber),
                                        rightStudied ? m_StudiedLinesContainer.Get() : m_UnstudiedLinesContainer.Get());
  // The thickness comes from the studied sprite in either state, so a later change of colour needs
  // no new size.
  const Vec2 lineSize = SpriteSize(rightLine, spriteLine);
  // If the right ability stands higher, its line is the upright piece at t between the two rows;
  // otherwise it runs level from t to the item. Link 0 always takes the level form.
  const bool rightVertical = link.right.row < link.left.row && index != 0;
  if (rightVertical) {
    Place(rightLine->GetRectTransform(), {t, (yRight + yLeft) / 2}, {lineSize.x, yRight - yLeft});
  } else {
    Place(rightLine->GetRectTransform(), {t + gap / 2, yRight}, {gap, lineSize.y});
  }
  images.rightLine = rightLine;
  ShowLine(images.rightLine, rightStudied);

  const Ptr<Image> leftLine = NewImage(Format("LeftLine {0}", nameNumber),
                                       leftStudied ? m_StudiedLinesContainer.Get() : m_UnstudiedLinesContainer.Get());
  // The mirror case: a left ability that stands higher gets the upright piece, down to the right
  // ability's row.
  const bool leftVertical = link.left.row < link.right.row && index != 0;
  if (leftVertical) {
    Place(leftLine->GetRectTransform(), {t, (yLeft + yMin) / 2}, {lineSize.x, yLeft - yMin});
  } else {
    // Each column skipped adds one distance. With the numbers above, a link from column 1 to
    // column 3 has t at 350 and a length of 20 + 120 = 140, so it starts at 210, the left item's
    // right edge.
    const float length = gap + static_cast<float>(link.right.column - link.left.column - 1) * horizontalDistance;
    Place(leftLine->GetRectTransform(), {t - length / 2, yMin}, {length, lineSize.y});
  }
  leftLine->Owner()->SetSiblingIndex(std::max(Owner()->ChildCount() - 3, 0));
  images.leftLine = leftLine;
  ShowLine(images.leftLine, leftStudied);

  const RowPtr<LifeAbilityTable> rightRow = LifeAbilityTable::Get(right);
  const bool shared = index + 1 < m_PointList.size() && At(m_PointList[index + 1].left) == left;
  // A point marks a joint, where lines meet, fork or turn. A plain level link gets none, its
  // images.point stays empty, and ShowPoint passes over it.
  if ((rightRow && rightRow->necessary_ability.size() > 1) || shared || leftVertical || rightVertical) {
    const Ptr<Image> point = NewImage(Format("Point {0}", nameNumber), m_PointsContainer.Get());
    Place(point->GetRectTransform(), {t, yMin}, SpriteSize(point, leftStudied ? spritePoint : spritePointForDisable));
    images.point = point;
    ShowPoint(images.point, leftStudied);
  }
  // Added for each link, with or without a point, so that an index means the same link in both
  // lists.
  m_PointImageList.push_back(std::move(images));
}

Ptr<Image> DRLifeAbility::NewImage(const std::string& name, const Ptr<RectTransform>& container) const {
  const Ptr<SceneObject> object = SceneObject::Create(name, container ? container->Owner() : Owner());
  object->FindOrAddComponent<RectTransform>();
  return object->AddComponent<Image>();
}

// Studied and unstudied lines live in separate containers, so a change of state moves the line as
// well as changing its sprite.
void DRLifeAbility::ShowLine(const Weak<Image>& line, bool studied) const {
  if (!line) return;
  const Ptr<RectTransform> container = studied ? m_StudiedLinesContainer.Get() : m_UnstudiedLinesContainer.Get();
  if (container && !Same(line->Owner()->Parent(), container->Owner()))
    line->Owner()->SetParent(container->Owner(), Keep::LocalPose);
  line->SetSprite(studied ? spriteLine : spriteLineForDisable);
}

void DRLifeAbility::ShowPoint(const Weak<Image>& point, bool studied) const {
  if (point) point->SetSprite(studied ? spritePoint : spritePointForDisable);
}

// Works out each link's state afresh from the learned list, so it does not matter what was shown
// before.
void DRLifeAbility::Recolour() {
  for (size_t index = 0; index < m_PointList.size() && index < m_PointImageList.size(); ++index) {
    const LinkImages& images = m_PointImageList[index];
    const bool leftStudied = LeftStudied(index);
    ShowLine(images.rightLine, IsLearned(At(m_PointList[index].right)));
    ShowLine(images.leftLine, leftStudied);
    ShowPoint(images.point, leftStudied);
  }
}

// With links 1 to 2 and 1 to 3, learning 3 lights both lines of the second link and the left line
// of the first, whose right line stays as it was.
void DRLifeAbility::ShowChanged(Tid ability, bool added) {
  for (size_t index = 0; index < m_PointList.size() && index < m_PointImageList.size(); ++index) {
    const Tid left = At(m_PointList[index].left);
    if (left != ability && At(m_PointList[index].right) != ability) continue;
    // The right end's state is read from the learned list, not from the flag, so the list must
    // already reflect the change.
    const bool rightStudied = IsLearned(At(m_PointList[index].right));
    // A learned ability lights the whole way to its link; a forgotten one leaves lit what another link still needs.
    const bool leftStudied = added ? rightStudied : LeftStudied(index);
    ShowLine(m_PointImageList[index].rightLine, rightStudied);
    ShowLine(m_PointImageList[index].leftLine, leftStudied);
    ShowPoint(m_PointImageList[index].point, leftStudied);
    if (!added) continue;
    // Every earlier line out of the same ability, also past links from others: the way to this one runs along them.
    for (size_t earlier = index; earlier-- > 0;) {
      if (At(m_PointList[earlier].left) != left) continue;
      ShowLine(m_PointImageList[earlier].leftLine, leftStudied);
      ShowPoint(m_PointImageList[earlier].point, leftStudied);
    }
  }
}

void DRLifeAbility::OnEachItemAdd(const ItemEvent& item) { ShowChanged(item.Element<Int64>()->Value(), true); }

void DRLifeAbility::OnEachItemDeleted(const ItemEvent& item) { ShowChanged(item.Element<Int64>()->Value(), false); }

DESCRIBE(DRLifeAbility, "Project.Tarnwick.DataRenderer")
    .With(OpenEventListenAttribute{})
    .Field(FIELD(dpLearnedAbilityList))
    .Field(FIELD(dpLevel))
    .Field(FIELD(itemTemplate))
    .Field(FIELD(horizontalDistance))
    .Field(FIELD(verticalDistance))
    .Field(FIELD(horizontalSpace))
    .Field(FIELD(verticalSpace))
    .Field(FIELD(spriteLine))
    .Field(FIELD(spriteLineForDisable))
    .Field(FIELD(spritePoint))
    .Field(FIELD(spritePointForDisable));

/// The stages of the life-ability tree whose first column is in the scroll view, and the nearest stage on either side
/// of it. A stage's position is normalised to the viewport's width: 0 at its left edge, 1 at its right.
class DPDisplayingLifeAbilityStageTid : public DataProviderOf<List<Int64>> {
  REFLECTED(DPDisplayingLifeAbilityStageTid);

  Weak<forms::ScrollRect> targetScrollRect;
  Weak<DRLifeAbility> dRLifeAbility;
  Weak<DPStorageForList> dpsStagePositionList;
  Weak<DPStorageForInt64> dpsLastStageTid;
  Weak<DPStorageForInt64> dpsNextStageTid;
  float itemWidth = 82;
  /// Lists the stages in view from right to left.
  bool reverse = true;

  Ref<Object> Initialize() override {
    // Without these references there is no result, and scrolling is not listened to either.
    if (!dRLifeAbility || !targetScrollRect || !targetScrollRect->content || !targetScrollRect->viewport) {
      return nullptr;
    }
    Listen(targetScrollRect->OnValueChanged, &Self::CallBack);
    const Ref<List<Int64>> stages = List<Int64>::New();
    for (const int64_t tid : StagesInView()) stages->AddItem(Int64::New(tid));
    return stages;
  }

  void CallBack() {
    const Ptr<List<Int64>> stages = Result();
    if (!stages || !dRLifeAbility || !targetScrollRect) return;
    const std::vector<int64_t> shown = StagesInView();
    // Overwrites the items in place and touches only those that differ. From 8, 7, 6 to 7, 6 the
    // first two are rewritten and the last is deleted, so readers hear few changes.
    for (size_t index = 0; index < shown.size(); ++index) {
      if (static_cast<int>(index) >= stages->Count()) {
        stages->AddItem(Int64::New(shown[index]));
      } else if (const Ref<Int64> item = stages->GetItem(static_cast<int>(index)); item->Value() != shown[index]) {
        item->SetValue(shown[index]);
      }
    }
    while (stages->Count() > static_cast<int>(shown.size())) Recycle(stages->DelItem(stages->Count() - 1));
  }

  /// Writes the positions in view and the stages beside the view as it goes.
  std::vector<int64_t> StagesInView() const {
    const Ptr<RectTransform> content = targetScrollRect->content;
    const Ptr<RectTransform> viewport = targetScrollRect->viewport;
    const float width = viewport ? viewport->Size().x : 0;
    std::vector<std::pair<int64_t, float>> positions;
    for (const auto& [tid, x] : dRLifeAbility->stageXPositionMap) {
      // Half the item width makes this the centre of the item. With width 82, a content offset of
      // -200, x 359 and a viewport of 400, the position is (41 - 200 + 359) / 400 = 0.5.
      positions.emplace_back(tid, (itemWidth * 0.5f + (content ? content->AnchoredPosition().x : 0) + x) / width);
    }
    if (dpsStagePositionList) dpsStagePositionList->Clear();
    std::ranges::stable_sort(positions, [this](const auto& a, const auto& b) {
      return reverse ? a.second > b.second : a.second < b.second;
    });
    std::vector<int64_t> shown;
    int64_t start = 0, end = 0;
    // Start is overwritten until the view is reached, and end is the first stage past it, so both
    // are the nearest. In reverse, positions 1.4, 1.1, 0.6, 0.2, -0.3 and -0.9 give start at 1.1,
    // show 0.6 and 0.2, and stop with end at -0.3.
    for (const auto& [tid, position] : positions) {
      if (reverse ? position < 0 : position > 1) {
        end = tid;
        break;
      }
      if (position >= 0 && position <= 1) {
        // Added together with the tid, so the positions match the returned stages index by index.
        if (dpsStagePositionList) dpsStagePositionList->Add(Double::New(position));
        shown.push_back(tid);
      } else {
        start = tid;
      }
    }
    // The last stage is the neighbour on the left and the next one that on the right in either
    // order, hence the swap; 0 means there is none on that side.
    if (dpsLastStageTid) dpsLastStageTid->SetValue(reverse ? end : start);
    if (dpsNextStageTid) dpsNextStageTid->SetValue(reverse ? start : end);
    return shown;
  }
};
DESCRIBE(DPDisplayingLifeAbilityStageTid, "Project.Tarnwick.DataProvider")
    .Field(FIELD(targetScrollRect))
    .Field(FIELD(dRLifeAbility))
    .Field(FIELD(dpsStagePositionList))
    .Field(FIELD(dpsLastStageTid))
    .Field(FIELD(dpsNextStageTid))
    .Field(FIELD(itemWidth))
    .Field(FIELD(reverse));

}  // namespace project
