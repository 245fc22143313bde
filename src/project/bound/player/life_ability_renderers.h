// The life-ability tree of the life-ability screen, and which of its stages are in view.
#pragma once

#include "binding/base/data_consumer.h"
#include "binding/renderer/renderer.h"
#include "display/ui/graphics/image.h"
#include "display/ui/rect_transform.h"
#include "project/common.h"

namespace project {

/// Lays out the abilities in columns, left to right, as the player's level reveals their stages, with a line from each
/// ability to each of its prerequisites; a line is drawn studied when the ability it leads to has been learned. It is
/// run by a trigger, which also turns its listening on, so that learning an ability recolours the lines.
class DRLifeAbility : public SourceRenderer<List<Int64>> {
  REFLECTED(DRLifeAbility);

 public:
  /// Columns of ability tids; a row of a column is its index there, and 0 an empty slot.
  using Columns = std::vector<std::vector<Tid>>;

  /// The columns of the ability table, made on first use.
  static const Columns& AbilityIdsList();
  /// The same, made afresh from the table.
  static Columns LayOutColumns();

  /// The x position of each revealed stage's first column.
  OrderedMap<int64_t, float> stageXPositionMap;

 private:
  struct Cell {
    int32_t column = 0, row = 0;
  };
  struct Link {
    Cell left, right;
  };
  struct LinkImages {
    Weak<Image> point, leftLine, rightLine;
  };

  binding::Input<List<Int64>> dpLearnedAbilityList;
  binding::Input<Int64> dpLevel;
  Weak<SceneObject> itemTemplate;
  float horizontalDistance = 0;
  float verticalDistance = 0;
  float horizontalSpace = 200;
  float verticalSpace = 40;
  Ref<Sprite> spriteLine;
  Ref<Sprite> spriteLineForDisable;
  Ref<Sprite> spritePoint;
  Ref<Sprite> spritePointForDisable;

  int64_t m_LevelLastTime = 0;
  int32_t m_LastColumn = 0;
  /// Columns laid out so far.
  int32_t m_LaidColumns = 0;
  std::vector<Link> m_PointList;
  std::vector<LinkImages> m_PointImageList;
  Weak<RectTransform> m_UnstudiedLinesContainer;
  Weak<RectTransform> m_StudiedLinesContainer;
  Weak<RectTransform> m_PointsContainer;
  Vec2 m_ItemSize;

  void Execute() override;
  void OnEachItemAdd(const ItemEvent& item) override;
  void OnEachItemDeleted(const ItemEvent& item) override;

  void MakeContainers();
  void LayOut(int64_t level);
  void DrawLink(size_t index, int32_t nameNumber);
  void Recolour();

  static Tid At(const Cell& cell);
  bool IsLearned(Tid ability) const;
  /// The right ability is learned, or one of the links straight after this one from the same left ability ends at a
  /// learned one.
  bool LeftStudied(size_t index) const;
  void ShowLine(const Weak<Image>& line, bool studied) const;
  void ShowPoint(const Weak<Image>& point, bool studied) const;
  void ShowChanged(Tid ability, bool added);
  Ptr<Image> NewImage(const std::string& name, const Ptr<RectTransform>& container) const;
};

}  // namespace project
