/*
 * Holds the changing state of one figure and turns it into meshes. ResetBones, ResetSlots and
 * Apply write local poses and slot states; Solve then places the bones and rebuilds the pieces
 * from them. Solved poses, pieces and bounds therefore stay as they were until the next Solve.
 */
#include "display/skeleton/skeleton.h"

namespace display {

Skeleton::Skeleton(Ref<SkeletonData> data)
    : m_Data(std::move(data)),
      m_Poses(m_Data->Bones().size()),
      m_Solved(m_Data->Bones().size()),
      m_Slots(m_Data->Slots().size()) {
  ResetToSetupPose();
}

void Skeleton::SetSkinByName(std::string_view name) {
  Ref<SkeletonSkin> skin = m_Data->FindSkin(name);
  if (!skin) throw KeyError(Format("{0} has no skin \"{1}\"", *m_Data, name));
  // Assigned after the check, so a failed call leaves the worn skin as it was.
  m_Skin = std::move(skin);
}

Ref<SkeletonSkin> Skeleton::OwnSkin() {
  if (m_Skin && !m_Skin->IsShared()) return m_Skin;
  const auto own = Make<SkeletonSkin>((m_Skin ? m_Skin : m_Data->DefaultSkin())->Name());
  // Without a worn skin the new one starts empty, and AttachmentOf goes on finding the default
  // skin's attachments.
  if (m_Skin) own->Merge(*m_Skin);
  return m_Skin = own;
}

Ptr<SkeletonAttachment> Skeleton::AttachmentOf(int slot) const {
  const std::string& name = At(m_Slots, slot).attachment;
  const Ptr<SkeletonAttachment> worn = m_Skin ? m_Skin->Find(slot, name) : nullptr;
  return worn ? worn : m_Data->DefaultSkin()->Find(slot, name);
}

void Skeleton::ResetBones() { std::ranges::transform(m_Data->Bones(), m_Poses.begin(), &SkeletonData::Bone::setup); }

void Skeleton::ResetSlots() {
  for (size_t i = 0; const SkeletonData::Slot& slot : m_Data->Slots()) m_Slots[i++] = {slot.attachment, slot.color};
}

void Skeleton::ResetToSetupPose() {
  ResetBones();
  ResetSlots();
}

// Works from the setup pose and not from the present one, so repeated calls do not add up: a setup
// angle of 10 with a key of 30 gives 40 each time.
void Skeleton::Apply(const SkeletonClip& clip, float seconds) {
  for (const SkeletonClip::BoneKeys& keys : clip.bones) {
    BonePose& pose = At(m_Poses, keys.bone);
    const BonePose& setup = m_Data->Bones()[keys.bone].setup;
    if (!keys.position.IsEmpty()) pose.position = setup.position + keys.position.Blended(seconds);
    if (!keys.angle.IsEmpty()) pose.angle = setup.angle + keys.angle.Blended(seconds);
    if (!keys.scale.IsEmpty()) pose.scale = setup.scale * keys.scale.Blended(seconds);
  }
  for (const SkeletonClip::SlotKeys& keys : clip.slots) {
    SlotState& slot = At(m_Slots, keys.slot);
    if (!keys.attachment.IsEmpty()) slot.attachment = keys.attachment.Held(seconds);
    if (!keys.color.IsEmpty()) slot.color = keys.color.Blended(seconds);
  }
}

void Skeleton::Solve() {
  const Affine whole = BonePose{.scale = scale}.ToAffine();
  for (size_t i = 0; i < m_Poses.size(); ++i) {
    const int parent = m_Data->Bones()[i].parent;
    // One pass is enough because a parent has a lower index than its children, so its solved pose
    // is from this call. The figure's scale enters at the roots and reaches the rest through them.
    m_Solved[i] = (parent == SkeletonData::kNoBone ? whole : m_Solved[parent]) * m_Poses[i].ToAffine();
  }

  m_PieceCount = 0;
  for (int slot = 0; slot < std::ssize(m_Slots); ++slot) {
    const Ptr<SkeletonAttachment> attachment = AttachmentOf(slot);
    if (attachment) AddAttachment(*attachment, Rgba32::From(m_Slots[slot].color));
  }

  m_Bounds = m_PieceCount == 0 ? Bounds() : m_Pieces.front().mesh.ComputeBounds();
  for (size_t i = 1; i < m_PieceCount; ++i) m_Bounds.Include(m_Pieces[i].mesh.ComputeBounds());
}

void Skeleton::AddAttachment(const SkeletonAttachment& attachment, Rgba32 color) {
  Mesh& mesh = MeshFor(attachment);
  const Rect& uv = attachment.sprite->Uv();
  // Taken before the vertices are added: with 4 already in the mesh, triangle 0, 1, 2 becomes 4,
  // 5, 6.
  const auto first = static_cast<uint32_t>(mesh.vertices.size());
  for (const SkeletonAttachment::Point& point : attachment.shape.points) {
    Vec2 position;
    // Each bone places the point by itself and the weights blend the results: (0, 0) at 0.25 and
    // (4, 0) at 0.75 give (3, 0).
    for (const auto& [bone, local, weight] : point.influences) position += SolvedPose(bone).Point(local) * weight;
    mesh.AddVertex({ToVec3(position), uv.Min() + point.uv * uv.Size(), color});
  }
  for (const uint32_t index : attachment.shape.triangles) mesh.indices.push_back(first + index);
}

// Compares with the last piece alone, since joining an earlier one would break the drawing order:
// textures A, B, A make three pieces. The reference holds until the next call, which may grow the
// vector.
Mesh& Skeleton::MeshFor(const SkeletonAttachment& attachment) {
  const Ref<Texture>& texture = attachment.sprite->GetTexture();
  const Ref<Material>& material = attachment.material ? attachment.material : m_Data->GetMaterial();
  if (m_PieceCount > 0) {
    Piece& last = m_Pieces[m_PieceCount - 1];
    if (Same(last.texture, texture) && Same(last.material, material)) return last.mesh;
  }
  if (m_PieceCount == m_Pieces.size()) m_Pieces.emplace_back();
  Piece& piece = m_Pieces[m_PieceCount++];
  piece.texture = texture;
  piece.material = material;
  // A reused piece still has its mesh from an earlier Solve.
  piece.mesh.Clear();
  return piece.mesh;
}

}  // namespace display
