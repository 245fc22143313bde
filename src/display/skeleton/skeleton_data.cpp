/*
 * Turns the JSON of a skeleton into bones, slots, skins and clips that refer to each other by
 * index. Loading fills the raw sections first, and OnLoaded then runs a Reader over them. The
 * Reader resolves names in an order where each section needs just what has been read before it,
 * and throws ContentError for names and shapes that do not fit. What it checks here, Skeleton and
 * SkeletonPlayer use without checking again.
 */
#include "display/skeleton/skeleton_data.h"

#include "display/animation/reading.h"

namespace display {

DESCRIBE(SkeletonData, "Engine")
    .Field(FIELD_AS(m_WrittenBones, "bones"))
    .Field(FIELD_AS(m_WrittenSlots, "slots"))
    .Field(FIELD_AS(m_WrittenSkins, "skins"))
    .Field(FIELD_AS(m_WrittenAnimations, "animations"))
    .Field(FIELD_AS(m_Material, "material"));

ON_LOAD(SkeletonFiles) { RegisterJsonAssetKind<SkeletonData>(".skeleton"); }

namespace {

// Inherits the pose, so that a bone can be stored and turned into an Affine directly from what was
// written.
struct WrittenBone : BonePose {
  RECORD(WrittenBone);

  std::string parent;
};
DESCRIBE_AS(WrittenBone, "Engine.SkeletonData.Bone")
    .Field(FIELD(parent))
    .Field(FIELD(position))
    .Field(FIELD(angle))
    .Field(FIELD(scale));

struct WrittenSlot {
  RECORD(WrittenSlot);

  std::string bone;
  std::string attachment;
  Rgba color = Rgba::White();
};
DESCRIBE_AS(WrittenSlot, "Engine.SkeletonData.Slot").Field(FIELD(bone)).Field(FIELD(attachment)).Field(FIELD(color));

struct WrittenPoint {
  RECORD(WrittenPoint);

  Vec2 uv;
  // Bone names with their weights, or null when the point simply goes with its slot's bone.
  Json weights;
};
DESCRIBE_AS(WrittenPoint, "Engine.SkeletonData.Point").Field(FIELD(uv)).Field(FIELD(weights));

struct WrittenAttachment : BonePose {
  RECORD(WrittenAttachment);

  Ref<Sprite> sprite;
  Ref<Material> material;
  // By default the whole sprite: its corners from the lower left by way of the upper left, and the
  // two triangles that share the diagonal from point 0 to point 2.
  std::vector<WrittenPoint> points{{{0, 0}}, {{0, 1}}, {{1, 1}}, {{1, 0}}};
  std::vector<uint32_t> triangles{0, 1, 2, 2, 3, 0};
};
DESCRIBE_AS(WrittenAttachment, "Engine.SkeletonData.Attachment")
    .Field(FIELD(sprite))
    .Field(FIELD(position))
    .Field(FIELD(angle))
    .Field(FIELD(scale))
    .Field(FIELD(material))
    .Field(FIELD(points))
    .Field(FIELD(triangles));

struct WrittenAnimation {
  RECORD(WrittenAnimation);

  // Optional, so that a written 0 differs from no duration, which is worked out from the keys and
  // events.
  std::optional<float> duration;
  Json bones;
  Json slots;
  Json events;
};
DESCRIBE_AS(WrittenAnimation, "Engine.SkeletonData.Animation")
    .Field(FIELD(duration))
    .Field(FIELD(bones))
    .Field(FIELD(slots))
    .Field(FIELD(events));

// Searches from the front, so the first of several items with the same name is found.
template <class Items>
std::optional<int> IndexOfNamed(const Items& items, std::string_view name) {
  const auto found = std::ranges::find(items, name, &Items::value_type::name);
  return found == items.end() ? std::nullopt : std::optional<int>(found - items.begin());
}

int RequireNamed(std::optional<int> index, std::string_view kind, std::string_view name) {
  if (!index) throw ContentError(Format("there is no {0} \"{1}\"", kind, name));
  return *index;
}

// Finds a and b such that the offset from the bone's origin is x * a + y * b, which undoes
// Affine::Point in the plane. With x = (2, 0), y = (0, 2) and origin (1, 0), the point (5, 4) has
// the offset (4, 4) and the area 4, and gives (8, 8) / 4 = (2, 2). An area of zero, or one that is
// not finite, has no usable answer.
Vec2 IntoBoneSpace(const Affine& bone, Vec2 point) {
  const Vec2 x = bone.x.XY(), y = bone.y.XY(), offset = point - bone.origin.XY();
  const float area = Cross(x, y);
  if (!std::isnormal(area)) throw ContentError("a bone that is scaled to nothing cannot have weights");
  return Vec2{Cross(offset, y), Cross(x, offset)} / area;
}

}  // namespace

// Lives for one load and writes straight into the data. Its setup transforms run parallel to the
// data's bones and are needed just to convert weighted points, so they go when it does.
class SkeletonData::Reader {
 public:
  explicit Reader(SkeletonData& data) : m_Data(data), m_File{data.AssetPath()} {}

  // The order matters: slots name bones, skins name slots, and animations name all three. A slot's
  // own attachment can be checked only after the skins, which themselves need the slots. Marking
  // the skins as shared makes OwnSkin copy one before a figure changes it.
  void Read() {
    ReadSection("bones", m_Data.m_WrittenBones, &Reader::ReadBone);
    ReadSection("slots", m_Data.m_WrittenSlots, &Reader::ReadSlot);
    ReadSection("skins", m_Data.m_WrittenSkins, &Reader::ReadSkin);
    for (int index = 0; const Slot& slot : m_Data.m_Slots) {
      ReadWithin(Format("slots: {0}", slot.name), [&] { RequireAttachment(index++, slot.attachment); });
    }
    ReadSection("animations", m_Data.m_WrittenAnimations, &Reader::ReadAnimation);
    for (const Ref<SkeletonSkin>& skin : m_Data.m_Skins) skin->m_Shared = true;
  }

 private:
  void ReadSection(std::string_view name, Json& written, void (Reader::*read)(const std::string&, const Json&)) {
    // The raw section is moved out, so it does not stay in memory beside what is made from it.
    ReadWithin(name, [&] { ReadMembers(std::exchange(written, {}), std::bind_front(read, this)); });
  }

  template <class Written>
  Written ReadAs(const Json& json) const {
    Written written;
    m_File.ReadInto(json, written);
    return written;
  }

  int RequireBone(std::string_view name) const { return RequireNamed(m_Data.FindBone(name), "bone", name); }
  int RequireSlot(std::string_view name) const { return RequireNamed(m_Data.FindSlot(name), "slot", name); }

  // One skin that has the attachment is enough, since which skin is worn is not known until later.
  // An empty name passes, because it means that the slot shows nothing.
  void RequireAttachment(int slot, std::string_view name) const {
    const auto hasIt = [&](const Ref<SkeletonSkin>& skin) { return bool(skin->Find(slot, name)); };
    if (name.empty() || std::ranges::any_of(m_Data.m_Skins, hasIt)) return;
    throw ContentError(Format("no skin has an attachment \"{0}\" for this slot", name));
  }

  void ReadBone(const std::string& name, const Json& json) {
    const auto written = ReadAs<WrittenBone>(json);
    const int parent = written.parent.empty()
                           ? kNoBone
                           : RequireNamed(m_Data.FindBone(written.parent), "earlier bone", written.parent);
    m_Data.m_Bones.push_back({name, parent, written});
    // Pushed together with the bone, so that both lists share their indices.
    m_Setup.push_back(parent == kNoBone ? written.ToAffine() : m_Setup[parent] * written.ToAffine());
  }

  void ReadSlot(const std::string& name, const Json& json) {
    const auto written = ReadAs<WrittenSlot>(json);
    m_Data.m_Slots.push_back({name, RequireBone(written.bone), written.attachment, written.color});
  }

  void ReadSkin(const std::string& name, const Json& json) {
    // The default skin exists before anything is read. Writing one called "default" fills it
    // instead of adding a second, and it stays at the front, where DefaultSkin looks.
    if (!m_Data.FindSkin(name)) m_Data.m_Skins.push_back(Make<SkeletonSkin>(name));
    const Ref<SkeletonSkin> skin = m_Data.FindSkin(name);
    ReadMembers(json, [&](const std::string& slotName, const Json& attachments) {
      const int slot = RequireSlot(slotName);
      ReadMembers(attachments, [&](const std::string& key, const Json& attachment) {
        skin->Set(slot, key, ReadAttachment(attachment, m_Data.m_Slots[slot].bone));
      });
    });
  }

  Ref<SkeletonAttachment> ReadAttachment(const Json& json, int bone) const {
    // A bare string is wrapped in an array of one item, so the short form goes through the same
    // reading and checks as the full one.
    const auto written = ReadAs<WrittenAttachment>(json.IsString() ? Json(Json::Array{json}) : json);
    if (!written.sprite) throw ContentError("it names no sprite");
    const auto isPoint = [&](uint32_t index) { return index < written.points.size(); };
    // Skeleton adds these indices to a mesh as they are, so a bad one has to be stopped here.
    if (written.triangles.size() % 3 != 0 || !std::ranges::all_of(written.triangles, isPoint)) {
      throw ContentError("triangles: each needs the indices of three points");
    }

    SkeletonAttachment::Shape shape{.triangles = written.triangles};
    const Rect& picture = written.sprite->LocalRect();
    for (const WrittenPoint& point : written.points) {
      // The uv picks a place in the sprite's world rectangle, and the attachment's pose moves it
      // into the bone's space. For a rectangle from (-1, -1) to (1, 1), uv (1, 0) is (1, -1); a
      // position of (3, 0) without turn or scale makes it (4, -1).
      const Vec2 position = written.ToAffine().Point(picture.Min() + point.uv * picture.Size());
      shape.points.push_back({point.uv, ReadInfluences(point.weights, {bone, position})});
    }
    return Make<SkeletonAttachment>(std::move(shape), written.sprite, written.material);
  }

  /// `own` is the point on its slot's bone, which is all that moves it when it has no weights.
  std::vector<SkeletonAttachment::Influence> ReadInfluences(const Json& weights,
                                                            SkeletonAttachment::Influence own) const {
    if (weights.IsNull()) return {own};
    std::vector<SkeletonAttachment::Influence> influences;
    float total = 0;
    ReadMembers(weights, [&](const std::string& name, const Json& written) {
      const int bone = RequireBone(name);
      const auto weight = ReadAs<float>(written);
      RequireAmount("a weight", weight);
      // The point goes from its own bone to the skeleton's space and from there into that of the
      // weighted bone. All influences thus agree on one place in the setup pose, and weights show
      // only once bones move.
      influences.push_back({bone, IntoBoneSpace(m_Setup[bone], m_Setup[own.bone].Point(own.position)), weight});
      total += weight;
    });
    // Catches an empty list of weights as well, before the division below.
    if (total == 0) throw ContentError("the weights of a point sum to nothing");
    // Weights may be written in any proportion: 1 and 3 become 0.25 and 0.75.
    for (SkeletonAttachment::Influence& influence : influences) influence.weight /= total;
    return influences;
  }

  void ReadAnimation(const std::string& name, const Json& json) {
    const auto written = ReadAs<WrittenAnimation>(json);
    SkeletonClip clip{name};
    ReadMembers(written.bones, [&](const std::string& bone, const Json& channels) {
      // The reference is used before the next emplace_back, which may move the elements.
      const auto& keys = clip.bones.emplace_back(ReadBoneKeys(RequireBone(bone), channels));
      clip.duration = std::max({clip.duration, keys.position.End(), keys.angle.End(), keys.scale.End()});
    });
    ReadMembers(written.slots, [&](const std::string& slot, const Json& channels) {
      const auto& keys = clip.slots.emplace_back(ReadSlotKeys(RequireSlot(slot), channels));
      clip.duration = std::max({clip.duration, keys.attachment.End(), keys.color.End()});
    });
    ReadKeys(written.events,
             [&](KeyTime time, const Json& event) { clip.events.push_back({time.seconds, event.String()}); });
    // Taking the last event as the latest relies on their being in order of time, as does the
    // player.
    const float lastEvent = clip.events.empty() ? 0 : clip.events.back().time;
    // Without a written duration the longest channel or the last event decides: keys up to 1.5 and
    // an event at 2 give 2. A shorter written one may cut off keys, but not events, which the
    // player could pass over when a pass ends before them.
    clip.duration = written.duration.value_or(std::max(clip.duration, lastEvent));
    RequireAmount("duration", clip.duration);
    if (lastEvent > clip.duration) throw ContentError("an event lies beyond the duration");
    m_Data.m_Animations.push_back(std::move(clip));
  }

  SkeletonClip::BoneKeys ReadBoneKeys(int bone, const Json& channels) const {
    SkeletonClip::BoneKeys keys{bone};
    ReadMembers(channels, [&](const std::string& channel, const Json& written) {
      if (channel == "position") return ReadKeys(m_File, written, keys.position);
      if (channel == "angle") return ReadKeys(m_File, written, keys.angle);
      if (channel == "scale") return ReadKeys(m_File, written, keys.scale);
      throw ContentError("a bone has only position, angle and scale");
    });
    return keys;
  }

  SkeletonClip::SlotKeys ReadSlotKeys(int slot, const Json& channels) const {
    SkeletonClip::SlotKeys keys{slot};
    ReadMembers(channels, [&](const std::string& channel, const Json& written) {
      if (channel == "color") return ReadKeys(m_File, written, keys.color);
      if (channel != "attachment") throw ContentError("a slot has only attachment and color");
      ReadKeys(written, [&](KeyTime time, const Json& name) {
        // Checked for each key, so that a misspelt name fails at loading and not when the
        // animation gets there.
        RequireAttachment(slot, name.String());
        keys.attachment.Add(time, name.String());
      });
    });
    return keys;
  }

  SkeletonData& m_Data;
  AssetFile m_File;
  /// From each bone's space to the skeleton's, in the setup pose.
  std::vector<Affine> m_Setup;
};

void SkeletonData::OnLoaded() { Reader(*this).Read(); }

std::optional<int> SkeletonData::FindBone(std::string_view name) const { return IndexOfNamed(m_Bones, name); }

std::optional<int> SkeletonData::FindSlot(std::string_view name) const { return IndexOfNamed(m_Slots, name); }

Ref<SkeletonSkin> SkeletonData::FindSkin(std::string_view name) const {
  const auto found = std::ranges::find_if(m_Skins, [&](const Ref<SkeletonSkin>& skin) { return skin->Name() == name; });
  return found == m_Skins.end() ? nullptr : *found;
}

// The pointer leads into this object's own list, so whoever keeps it must keep the data alive too.
const SkeletonClip* SkeletonData::FindAnimation(std::string_view name) const {
  const std::optional<int> index = IndexOfNamed(m_Animations, name);
  return index ? &m_Animations[*index] : nullptr;
}

}  // namespace display
