// The footprint that a renderer draws and lists for the placement rules.
#pragma once

#include "binding/base/data_consumer.h"
#include "binding/base/input.h"
#include "binding/base/value_types.h"
#include "binding/renderer/renderer.h"
#include "project/common.h"
#include "project/isometric/build/build_grid.h"
#include "project/isometric/build/footprint.h"
#include "project/isometric/build/footprint_grid.h"

namespace project {

/// A renderer that draws on the build grid of its object: it adds the grid as it is created (`AddGrid`), shows it only
/// while enabled, and draws it on its first frame. A leaf says what the grid looks like (`DrawGrid`) and where its
/// corners are (`OnGridRebuild`, which the grid calls as it rebuilds).
template <class Shown>
class GridRenderer : public SourceRenderer<Shown> {
 public:
  void ReBuild() { DrawGrid(); }
  Ptr<BuildGridForIsometric> Grid() const { return m_BuildGridForIsometric; }

 protected:
  virtual void DrawGrid() = 0;
  virtual void OnGridRebuild() = 0;

  /// Before the renderer's own OnCreated.
  void AddGrid() {
    m_BuildGridForIsometric = this->Owner()->template FindOrAddComponent<BuildGridForIsometric>();
    m_BuildGridForIsometric->OnRebuild = Action(this, &GridRenderer::OnGridRebuild);
  }
  void OnEnabled() override {
    DataRenderer::OnEnabled();
    if (const Ptr<BuildGridForIsometric> grid = m_BuildGridForIsometric) grid->SetEnabled(true);
  }
  void OnDisabled() override {
    DataRenderer::OnDisabled();
    if (const Ptr<BuildGridForIsometric> grid = m_BuildGridForIsometric) grid->SetEnabled(false);
  }
  void OnFirstFrame() override {
    DataRenderer::OnFirstFrame();
    DrawGrid();
  }

  Weak<BuildGridForIsometric> m_BuildGridForIsometric;
};

/// A footprint of `size` cells drawn on the grid of its object, which its value redraws. It is listed from its
/// creation to its destruction; enabling only shows the grid. A leaf says what its value makes of the drawn size.
template <class Shown>
class FootprintRenderer : public GridRenderer<Shown>, public IBuildMultipleGridForIsometric {
 public:
  Input<Shown> dataProvider;
  Vec2 gridSize;
  Rgba gridColor = Rgba::White();
  int32_t sortingLayer = 0;
  Vec2i size;

  Vec2 GridSize() const override { return gridSize; }
  Vec2i Size() const override { return size; }
  void SetSize(Vec2i value) override {
    size = value;
    DrawGrid();
  }
  void DrawGrid() override {
    CopySettings();
    if (const Ptr<BuildGridForIsometric> grid = this->m_BuildGridForIsometric) grid->ReBuild();
  }

 protected:
  void OnCreated() override {
    this->AddGrid();
    CopySettings();
    Register(this);
    DataRenderer::OnCreated();
  }
  void OnDestroyed() override {
    DataRenderer::OnDestroyed();
    UnRegister(this);
  }
  void Initialize() override { this->Watch(dataProvider); }
  void OnValueChange() override { DrawGrid(); }
  void Execute() override { DrawGrid(); }
  void OnGridRebuild() override {
    const auto corners = FootprintGridForIsometric::CornersOf(gridSize, DrawnSize());
    this->m_BuildGridForIsometric->BuildMesh(corners.left, corners.right, corners.top, corners.bottom);
  }

  /// What is drawn, which may differ from `size`.
  virtual Vec2i DrawnSize() const = 0;
  /// Gives the grid the look; a leaf with more of it adds its own.
  virtual void CopySettings() {
    const Ptr<BuildGridForIsometric> grid = this->m_BuildGridForIsometric;
    if (!grid) return;
    grid->gridSize = gridSize;
    grid->gridColor = gridColor;
    grid->sortingLayer = sortingLayer;
  }
};

/// A footprint of `size` cells, or of the capsule resource of an entity, drawn on the grid of its object.
class DRBuildMultipleGridForIsometric : public FootprintRenderer<Int64> {
  REFLECTED(DRBuildMultipleGridForIsometric);

 public:
  // dataProvider is optional: an entity uid whose capsule's table size is drawn; `Size` stays `size`.
  float outlineWidth = 0;
  Rgba outlineColor = Rgba::White();

 protected:
  void CopySettings() override;
  /// The capsule's size when there is an entity, else `size`.
  Vec2i DrawnSize() const override;
};

}  // namespace project
