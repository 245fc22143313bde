/*
 * Lets the player drag pieces made of blocks onto the cells of a container. DragForResourceProcess
 * creates a piece from a material and handles its first drop; from then on the piece's BlockGroup
 * handles its own moves and its removal. Both ask the BlockContainer which cells lie under the
 * blocks and whether they are free, and record the result in the container and in the group, two
 * lists that have to stay in step. The container also keeps the material's tid and the number of
 * pieces, and Initialize has to run before any matching.
 */
#include "project/ui/resource_process/blocks.h"

#include "display/ui/canvas.h"
#include "orvanta/time/time.h"
#include "project/common.h"

namespace project {
namespace {

BlockList ActiveBlocksUnder(Ptr<SceneObject> root) {
  BlockList blocks;
  for (const Ptr<Block>& block : root->FindAllInChildren<Block>()) blocks.emplace_back(block);
  return blocks;
}

bool Contains(const BlockList& blocks, const Weak<Block>& block) {
  return std::ranges::any_of(blocks, [&](const Weak<Block>& each) { return Same(each, block); });
}

}  // namespace

void Block::Show(bool isEmpty, bool isPreview, bool isDrop, bool isDrag) {
  const std::pair<const Weak<SceneObject>*, bool> looks[] = {
      {&empty, isEmpty}, {&preview, isPreview}, {&drop, isDrop}, {&drag, isDrag}};
  // Goes in the order empty, preview, drop, drag, so if two looks share an object the later one
  // decides.
  for (const auto& [look, on] : looks) {
    if (*look) (*look)->SetActive(on);
  }
}

void BlockContainer::Initialize() {
  // Runs at the start of every drag but works only on the first after OnDisabled, so later drags
  // neither collect the cells again nor reset their looks.
  if (m_Initialized) return;
  m_AllBlocks = ActiveBlocksUnder(Owner());
  for (const Weak<Block>& cell : m_AllBlocks) cell->ShowEmptyStyle();
  m_Initialized = true;
}

bool BlockContainer::DropInContainer(const BlockGroup& group) const {
  const Ptr<RectTransform> rect = RectTransform::Of(Owner());
  const Vec3 centre = GetTransform()->Position();
  const Vec3 scale = GetTransform()->LocalScale();
  const float halfWidth = (rect ? rect->Size().x : 0) * scale.x / 2;
  const float halfHeight = (rect ? rect->Size().y : 0) * scale.y / 2;
  return std::ranges::any_of(group.Blocks(), [&](const Weak<Block>& block) {
    const Vec3 at = block->GetTransform()->Position();
    return std::abs(at.x - centre.x) < halfWidth && std::abs(at.y - centre.y) < halfHeight;
  });
}

// Lists the cells within reach of the blocks, in the order of the blocks. A block adds nothing
// when no cell is near and several cells when several are, so callers compare the size with the
// number of blocks. nearestDistance should be small beside the spacing of the cells, because
// SnapToTarget pairs the two lists by index.
BlockList BlockContainer::MatchTargetBlocks(const BlockGroup& group) const {
  BlockList matched;
  const float reach = nearestDistance * GetTransform()->LocalScale().x;
  for (const Weak<Block>& block : group.Blocks()) {
    const Ptr<Transform> from = block->GetTransform();
    for (const Weak<Block>& cell : m_AllBlocks) {
      const Ptr<Transform> to = cell->GetTransform();
      // Blocks and cells match only at the same local y scale, give or take 0.00001.
      if (std::abs(from->LocalScale().y - to->LocalScale().y) >= 0.00001f) continue;
      const Vec3 a = from->Position(), b = to->Position();
      if (std::hypot(a.x - b.x, a.y - b.y) < reach) matched.push_back(cell);
    }
  }
  return matched;
}

// A cell is usable if it is free or already the piece's own. A piece on cells 1 and 2 may move to
// 2 and 3 as long as no other piece holds 3. An empty list passes, so the size has to be tested
// separately.
bool BlockContainer::CanDoDrop(const BlockList& blocks, const BlockList& placedBlocks) const {
  return std::ranges::all_of(
      blocks, [&](const Weak<Block>& cell) { return !Contains(m_PlacedBlocks, cell) || Contains(placedBlocks, cell); });
}

void BlockContainer::ShowDropPreview(const BlockGroup& group) {
  const BlockList matched = MatchTargetBlocks(group);
  // The last preview is taken back before the tests, so it disappears even when the piece no
  // longer fits.
  for (const Weak<Block>& cell : m_PreviewBlocks) {
    if (cell) cell->ShowEmptyStyle();
  }
  // The same tests as in BlockGroup::OnEndDrag; keep them alike, or the preview will promise a
  // drop that is then refused.
  if (!DropInContainer(group) || matched.size() != group.Blocks().size() || !CanDoDrop(matched, group.PlacedBlocks())) {
    return;
  }
  for (const Weak<Block>& cell : matched) cell->ShowPreDrop();
  m_PreviewBlocks = matched;
}

void BlockContainer::SetPlacedBlocks(const BlockList& blocks) {
  m_PlacedBlocks.insert(m_PlacedBlocks.end(), blocks.begin(), blocks.end());
}

// The argument must not be the container's own m_PlacedBlocks, which shrinks while the argument is
// being read.
void BlockContainer::RemovePlacedBlocks(const BlockList& blocks) {
  for (const Weak<Block>& cell : blocks) {
    std::erase_if(m_PlacedBlocks, [&](const Weak<Block>& each) { return Same(each, cell); });
    if (cell) cell->ShowEmptyStyle();
  }
}

int64_t BlockContainer::GetPlacedResourceTid() const {
  const Ptr<Int64> tid = resourceTidStorage ? As<Int64>(resourceTidStorage->Value()) : nullptr;
  return tid ? tid->Value() : 0;
}

void BlockContainer::SetPlacedResourceTid(int64_t tid) {
  if (resourceTidStorage) resourceTidStorage->SetValue(tid);
}

int64_t BlockContainer::GetResourceAmount() const {
  const Ptr<Int64> count = resourceCountStorage ? As<Int64>(resourceCountStorage->Value()) : nullptr;
  return count ? count->Value() : 0;
}

void BlockContainer::AddResourceAmount() {
  if (resourceCountStorage) resourceCountStorage->SetValue(GetResourceAmount() + 1);
}

void BlockContainer::ReduceResourceAmount() {
  // Stops at 0. The tid is left as it was; Accepts ignores it at 0, and the next first piece
  // overwrites it.
  if (resourceCountStorage && GetResourceAmount() != 0) resourceCountStorage->SetValue(GetResourceAmount() - 1);
}

void BlockContainer::OnDisabled() {
  // Makes the next Initialize collect the cells anew, since the lists are emptied here.
  m_Initialized = false;
  m_AllBlocks.clear(), m_PlacedBlocks.clear(), m_PreviewBlocks.clear();
  SetPlacedResourceTid(0);
  if (resourceCountStorage) resourceCountStorage->SetValue(int64_t{0});
}

void BlockGroup::OnCreated() { m_Blocks = ActiveBlocksUnder(Owner()); }

void BlockGroup::OnDestroyed() {
  m_Blocks.clear();
  m_PlacedBlocks.clear();
}

void BlockGroup::SetDragStyle() {
  // Recorded once, so that repeated calls do not add up: at scale 1 and dragScale 1.2 a second
  // call gives 1.2 again, not 1.44.
  if (m_OriginScale == Vec3{}) m_OriginScale = GetTransform()->LocalScale();
  GetTransform()->SetLocalScale(m_OriginScale * dragScale);
  for (const Weak<Block>& block : m_Blocks) {
    if (block) block->ShowDragStyle();
  }
}

void BlockGroup::SetDropStyle() {
  // Relies on SetDragStyle having recorded the scale earlier.
  GetTransform()->SetLocalScale(m_OriginScale);
  for (const Weak<Block>& block : m_Blocks) {
    if (block) block->ShowDropStyle();
  }
}

void BlockGroup::SetDraggedPosition(const PointerEvent& eventData) {
  const Ptr<Canvas> canvas = Owner()->FindInParents<Canvas>();
  const float factor = canvas && canvas->ScaleFactor() != 0 ? canvas->ScaleFactor() : 1;
  // Pointer pixels become canvas units: 60 pixels at a factor of 2 move the piece by 30. It is
  // measured from the start of the drag, so rounding does not pile up, and a factor of 0 is
  // replaced by 1.
  const Vec2 moved = (eventData.position - m_PointerPosition) / factor;
  GetTransform()->SetLocalPosition({moved.x + m_OriginPosition.x, moved.y + m_OriginPosition.y, 1});
}

void BlockGroup::SnapToTarget(const BlockList& targetBlocks) {
  for (size_t i = 0; i < targetBlocks.size() && i < m_Blocks.size(); ++i) {
    // Moves the blocks one by one, not the group, whose own transform stays where it was let go.
    m_Blocks[i]->GetTransform()->SetPosition(targetBlocks[i]->GetTransform()->Position());
  }
}

void BlockGroup::OnPointerUp(PointerEvent& event) {
  // Covers a press without a drag; after a drag the look is settled in OnEndDrag.
  if (!m_IsDragging) SetDropStyle();
}

void BlockGroup::OnBeginDrag(PointerEvent& event) {
  if (m_IsDragging) return;
  m_IsDragging = true;
  m_PointerPosition = event.position;
  m_OriginPosition = GetTransform()->LocalPosition();
  Owner()->SetSiblingIndex(Owner()->Parent() ? Owner()->Parent()->ChildCount() - 1 : 0);
}

void BlockGroup::OnDrag(PointerEvent& event) {
  if (!m_IsDragging) return;
  SetDraggedPosition(event);
  if (m_Container) m_Container->ShowDropPreview(*this);
}

void BlockGroup::OnEndDrag(PointerEvent& event) {
  // The flag is cleared even without a container, so that the next drag can begin.
  if (!std::exchange(m_IsDragging, false) || !m_Container) return;
  BlockContainer& area = *m_Container;
  if (!area.DropInContainer(*this)) {
    // Dragged out of the area: the cells are freed and the count lowered before the piece is
    // destroyed.
    area.RemovePlacedBlocks(m_PlacedBlocks);
    area.ReduceResourceAmount();
    Destroy(Owner());
    return;
  }
  const BlockList matched = area.MatchTargetBlocks(*this);
  SetDropStyle();
  if (matched.size() != m_Blocks.size() || !area.CanDoDrop(matched, m_PlacedBlocks)) {
    // Refused: the piece returns to where the drag began and still holds its former cells, as
    // neither list has been touched.
    GetTransform()->SetLocalPosition(m_OriginPosition);
    return;
  }
  // Old cells go before new ones are added. Moving from 1 and 2 to 2 and 3 in the other order
  // would free cell 2 again, because removal erases every matching entry. The count stays, as the
  // piece was counted already.
  area.RemovePlacedBlocks(m_PlacedBlocks);
  area.SetPlacedBlocks(matched);
  m_PlacedBlocks = matched;
  SnapToTarget(matched);
}

int64_t DragForResourceProcess::MaterialTid() const {
  const Ptr<IDragParamProvider> provider = Owner()->FindComponent<IDragParamProvider>();
  if (!provider) return 0;
  // Held while it is read: the parameter may be the only owner of its value.
  const auto param = provider->GetDragParam();
  const Ptr<Int64> tid = As<Int64>(param.Object());
  return tid ? tid->Value() : 0;
}

bool DragForResourceProcess::Accepts(int64_t tid) const {
  // An empty container takes any material, and one in use only the same again. blockContainer must
  // be set; callers test it first.
  return blockContainer->GetResourceAmount() < 1 || blockContainer->GetPlacedResourceTid() == tid;
}

void DragForResourceProcess::OnDisabled() {
  DragForTemplate::OnDisabled();
  // A piece still in hand has no place yet, so it goes with the drag.
  if (const Ptr<SceneObject> piece = std::exchange(m_DraggedOutObject, nullptr)) Destroy(piece);
}

void DragForResourceProcess::OnUpdate() {
  // One piece at a time: no new hold is looked at while one is out.
  if (m_DraggedOutObject) return;
  // A hold makes a piece only once it has lasted longer than the delay, where the framework's own hold starts at it.
  if (delay > 0 && PressTime() > 0 && Time::LocalNowMillisecond() - PressTime() <= delay) return;
  DragForTemplate::OnUpdate();
}

void DragForResourceProcess::BeginDrag(PointerEvent& event) {
  // Whether the copy stays is decided at the end of the drag, here.
  m_DestroyDraggingObject = false;
  DragForTemplate::BeginDrag(event);
  const Ptr<SceneObject> piece = DraggingObject();
  if (!piece || Same(piece, m_DraggedOutObject)) return;
  const Ptr<Double> scaleValue = blockScale ? As<Double>(blockScale->Value()) : nullptr;
  const auto factor = static_cast<float>(scaleValue ? scaleValue->Value() : 1);
  // Set before SetDragStyle, which records the current scale as the one to return to. With a
  // blockScale of 0.5 and a dragScale of 1.2, the piece is 0.6 in hand and 0.5 once dropped.
  piece->GetTransform()->SetLocalScale(Vec3{1, 1, 1} * factor);
  if (const Ptr<BlockGroup> group = piece->FindComponent<BlockGroup>()) group->SetDragStyle();
  m_DraggedOutObject = piece;
}

bool DragForResourceProcess::OnBeginDrag(Ptr<SceneObject> obj, PointerEvent& event, const Any& userData) {
  const bool passes = DragForTemplate::OnBeginDrag(obj, event, userData);
  if (blockContainer) blockContainer->Initialize();
  return passes;
}

bool DragForResourceProcess::OnDrag(Ptr<SceneObject> obj, PointerEvent& event, const Any& userData) {
  const bool passes = DragForTemplate::OnDrag(obj, event, userData);
  const Ptr<BlockGroup> group = m_DraggedOutObject ? m_DraggedOutObject->FindComponent<BlockGroup>() : nullptr;
  // No preview for a material that the drop would refuse.
  if (group && blockContainer && Accepts(MaterialTid())) blockContainer->ShowDropPreview(*group);
  return passes;
}

bool DragForResourceProcess::OnUp(Ptr<SceneObject> obj, PointerEvent& event, const Any& userData) {
  // The framework's own end runs this class's OnEndDrag.
  return DragForTemplate::OnUp(obj, event, userData);
}

bool DragForResourceProcess::OnEndDrag(Ptr<SceneObject> obj, PointerEvent& event, const Any& userData) {
  const bool passes = DragForTemplate::OnEndDrag(obj, event, userData);
  const Ptr<SceneObject> piece = m_DraggedOutObject;
  // Let go before any return, so that OnUpdate can start another piece and OnDisabled does not
  // destroy one that has been placed.
  m_DraggedOutObject = nullptr;
  if (!piece) return true;
  const Ptr<BlockGroup> group = piece->FindComponent<BlockGroup>();
  const int64_t tid = MaterialTid();
  if (!group || !blockContainer || !blockStoreTransform || !Accepts(tid)) {
    Destroy(piece);
    return passes;
  }
  piece->SetParent(blockStoreTransform->Owner());
  if (const Ptr<Canvas> canvas = piece->FindComponent<Canvas>()) Destroy(canvas);
  if (const Ptr<IgnoreRaycast> ignore = piece->FindComponent<IgnoreRaycast>()) Destroy(ignore);
  // Without its container the group would neither preview nor place itself on later drags.
  group->SetContainer(blockContainer);
  const BlockList matched = blockContainer->MatchTargetBlocks(*group);
  if (matched.size() != group->Blocks().size() || !blockContainer->CanDoDrop(matched, group->PlacedBlocks())) {
    Destroy(piece);
    return passes;
  }
  blockContainer->SetPlacedBlocks(matched);
  group->PlacedBlocks().insert(group->PlacedBlocks().end(), matched.begin(), matched.end());
  // Comes before the snap: restoring the group's scale shifts its blocks, and SnapToTarget then
  // puts them exactly on the cells.
  group->SetDropStyle();
  group->SnapToTarget(matched);
  // Tested before the count rises, as 0 marks the first piece. The first with tid 7 stores 7 and
  // makes the count 1; another 7 makes it 2, and an 8 is refused.
  if (blockContainer->GetResourceAmount() == 0) blockContainer->SetPlacedResourceTid(tid);
  blockContainer->AddResourceAmount();
  return passes;
}

DESCRIBE(Block, "Project.UI.ResourceProcess")
    .Field(FIELD(empty))
    .Field(FIELD(preview))
    .Field(FIELD(drop))
    .Field(FIELD(drag));
// Without resourceCountStorage the amount reads as 0, so pieces of any material are accepted.
DESCRIBE(BlockContainer, "Project.UI.ResourceProcess")
    .Field(FIELD(nearestDistance))
    .Field(FIELD(resourceTidStorage))
    .Field(FIELD(resourceCountStorage));
DESCRIBE(BlockGroup, "Project.UI.ResourceProcess").Field(FIELD(dragScale));
// Without blockStoreTransform or blockContainer every piece is destroyed at the end of its drag; a
// missing blockScale counts as 1.
DESCRIBE(DragForResourceProcess, "Project.UI.ResourceProcess")
    .Field(FIELD(blockStoreTransform))
    .Field(FIELD(blockContainer))
    .Field(FIELD(blockScale));

}  // namespace project
