// The footprint that a renderer draws and lists for the placement rules.
#pragma once

#include "binding/base/data_consumer.h"
#include "binding/base/input.h"
#include "binding/base/value_types.h"
#include "binding/renderer/renderer.h"
#include "project/common.h"
#include "project/isometric/build/footprint.h"

namespace project {

class BuildGridForIsometric;

/// A footprint of `size` cells, or of the capsule resource of an entity, drawn on the grid of its object. It is listed
/// from its creation to its destruction; enabling only shows the grid.
class DRBuildMultipleGridForIsometric : public SourceRenderer<Int64>, public IBuildMultipleGridForIsometric {
  REFLECTED(DRBuildMultipleGridForIsometric);

 public:
  /// Optional: an entity uid whose capsule's table size is drawn; `Size` stays `size`.
  Input<Int64> dataProvider;
  Vec2 gridSize;
  Rgba gridColor = Rgba::White();
  int32_t sortingLayer = 0;
  float outlineWidth = 0;
  Rgba outlineColor = Rgba::White();
  Vec2i size;

  Vec2 GridSize() const override { return gridSize; }
  Vec2i Size() const override { return size; }
  void SetSize(Vec2i value) override {
    size = value;
    DrawGrid();
  }

  void ReBuild() { DrawGrid(); }
  void DrawGrid();
  Ptr<BuildGridForIsometric> Grid() const { return m_BuildGridForIsometric; }

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnFirstFrame() override;
  void OnDestroyed() override;
  void Initialize() override { Watch(dataProvider); }
  void OnValueChange() override { DrawGrid(); }
  void Execute() override { DrawGrid(); }

 private:
  void CopySettings();
  void OnGridRebuild();
  /// What is drawn: the capsule's size when there is an entity, else `size`.
  Vec2i DrawnSize() const;

  Weak<BuildGridForIsometric> m_BuildGridForIsometric;
};

}  // namespace project
