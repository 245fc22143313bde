// Building the story's points from the story table, once, on the table preload thread.
#include <charconv>
#include <chrono>
#include <thread>

#include "base/text/text.h"
#include "engine/assets/json.h"
#include "orvanta/base/singleton_manager.h"
#include "project/bound/story/story_manager.h"
#include "project/bound/story/story_points.h"
#include "rules/table/islands.schema.h"
#include "rules/table/story.schema.h"
#include "rules/table/tasks.schema.h"

namespace project {
namespace {

template <class T>
StoryManager::Kind KindOf() {
  // The type is held as a function and not as a reference, so type information is asked for when a
  // kind is used, not while the static table below is being built.
  return {&TypeOf<T>, [](Tid taskId, Tid sceneId) -> Ref<StoryPoint> { return Make<T>(taskId, sceneId); }};
}

// A point type must be listed here to be built from the table: BuildRow skips a node of another
// type without an error.
const std::vector<StoryManager::Kind> kKinds = {
    KindOf<StoryPointAnimatorParameter>(),
    KindOf<StoryPointAnimatorParameterForBool>(),
    KindOf<StoryPointAnimatorStateAssert>(),
    KindOf<StoryPointBlackMask>(),
    KindOf<StoryPointBlackMaskBegin>(),
    KindOf<StoryPointBlackMaskEnd>(),
    KindOf<StoryPointFormClose>(),
    KindOf<StoryPointFormOpen>(),
    KindOf<StoryPointFormWaitAllPopupFormClose>(),
    KindOf<StoryPointFormWaitOpen>(),
    KindOf<StoryPointGlobalVariableBool>(),
    KindOf<StoryPointMainFormVisible>(),
    KindOf<StoryPointNpcFollowState>(),
    KindOf<StoryPointNpcPassivityTalkState>(),
    KindOf<StoryPointNpcTransform>(),
    KindOf<StoryPointSceneState>(),
    KindOf<StoryPointTalk>(),
    KindOf<StoryPointTalkChildBegin>(),
    KindOf<StoryPointTalkTask>(),
    KindOf<StoryPointTaskChild>(),
    KindOf<StoryPointTaskComplete>(),
    KindOf<StoryPointTaskCompleteForExcel>(),
    KindOf<StoryPointTaskCompleteInput>(),
    KindOf<StoryPointTaskStart>(),
    KindOf<StoryPointTaskState>(),
    KindOf<StoryPointTaskStoragePoint>(),
    KindOf<StoryPointTimeline>(),
    KindOf<StoryPointTimelineEnd>(),
    KindOf<StoryPointTimelineStop>(),
    KindOf<StoryPointWait>(),
};

// Compares the full type name exactly, with case. The pointer leads into kKinds, which does not
// change after it is built, so it may be kept.
const StoryManager::Kind* FindKind(std::string_view name) {
  for (const StoryManager::Kind& kind : kKinds) {
    if (kind.type().FullName() == name) return &kind;
  }
  return nullptr;
}

[[noreturn]] void Unreadable(std::string_view name, std::string_view text) {
  throw Error(Format("The parameter {0} cannot be read from \"{1}\"", name, text));
}

/// Sets a field from its text, by the field's type. Types that a parameter cannot give are left alone.
void Convert(const FieldInfo& field, void* at, const std::string& text);

// Each described member must be present as a number, while extra keys are ignored. For members x
// and y, {"x":1,"y":2,"z":3} is read and {"x":1} throws. Members are written one by one, so a
// throw can leave the earlier ones set.
void ConvertRecord(const TypeInfo& type, void* at, const engine::Json& json, std::string_view name,
                   const std::string& text) {
  if (!json.IsObject()) Unreadable(name, text);
  for (const FieldInfo* member : type.Fields()) {
    const engine::Json* value = json.Find(member->name);
    if (!value || !value->IsNumber()) Unreadable(name, text);
    void* memberAt = member->InRecord(at);
    switch (member->Type().Kind()) {
      case TypeKind::Integer:
        // An integer member refuses a number that is not an integer, and one that SetInteger does
        // not accept.
        if (!value->IsInteger() || !member->Type().SetInteger(memberAt, value->Int64())) Unreadable(name, text);
        break;
      case TypeKind::Float:
        *static_cast<float*>(memberAt) = static_cast<float>(value->Number());
        break;
      case TypeKind::Double:
        *static_cast<double*>(memberAt) = value->Number();
        break;
      default:
        // Other kinds inside a record are an error, whereas Convert leaves a parameter of an
        // unsupported kind alone.
        Unreadable(name, text);
    }
  }
}

void Convert(const FieldInfo& field, void* at, const std::string& text) {
  const TypeInfo& type = field.Type();
  switch (type.Kind()) {
    case TypeKind::Enum: {
      const auto number = ParseInt64(text);
      // Enums are given by number, not by name, so "2" can be read and "True" cannot. The 32-bit
      // range is tested before the number is handed over.
      if (!number || *number < INT32_MIN || *number > INT32_MAX || !type.SetInteger(at, *number)) {
        Unreadable(field.name, text);
      }
      return;
    }
    case TypeKind::String: {
      // The text must be a quoted JSON string; a bare word is refused. The length test keeps a
      // lone quote from counting as both the opening and the closing one. The parse then resolves
      // the escapes.
      if (text.size() < 2 || text.front() != '"' || text.back() != '"') Unreadable(field.name, text);
      try {
        *static_cast<std::string*>(at) = engine::Json::Parse(text).String();
      } catch (const std::exception&) {
        Unreadable(field.name, text);
      }
      return;
    }
    case TypeKind::Integer: {
      // Unsigned 64-bit fields are parsed apart, because the upper half of their range does not
      // fit the int64_t used below: 18446744073709551615 is valid here.
      if (!type.IsSigned() && type.Size() == 8) {
        uint64_t number = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        // The end must be reached as well: for "12a" from_chars reports no error but stops at the
        // "a", and the text is refused.
        if (error != std::errc{} || end != text.data() + text.size()) Unreadable(field.name, text);
        *static_cast<uint64_t*>(at) = number;
        return;
      }
      const auto number = ParseInt64(text);
      if (!number || !type.SetInteger(at, *number)) Unreadable(field.name, text);
      return;
    }
    case TypeKind::Bool: {
      std::string lower = text;
      // Lowering the case accepts "True" and "TRUE". The cast to unsigned char is needed because
      // std::tolower is undefined for negative values other than EOF.
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (lower != "true" && lower != "false") Unreadable(field.name, text);
      *static_cast<bool*>(at) = lower == "true";
      return;
    }
    case TypeKind::Float:
    case TypeKind::Double: {
      const auto number = ParseDouble(text);
      if (!number) Unreadable(field.name, text);
      if (type.Kind() == TypeKind::Float) {
        *static_cast<float*>(at) = static_cast<float>(*number);
      } else {
        *static_cast<double*>(at) = *number;
      }
      return;
    }
    case TypeKind::Record: {
      engine::Json json;
      try {
        json = engine::Json::Parse(text);
      } catch (const std::exception&) {
        Unreadable(field.name, text);
      }
      ConvertRecord(type, at, json, field.name, text);
      return;
    }
    default:
      return;
  }
}

/// The sequences of one row. Throws when a node cannot be read.
StoryManager::Sequences BuildRow(const StoryTable& row) {
  StoryManager::Sequences sequences;
  for (const auto& nodes : row.nodes) {
    const TaskInfoTable* info = TaskInfoTable::Get(row.tid).Get();
    const IslandTable* island = IslandTable::Get(info ? info->island : 0).Get();
    // Without a task row or an island the scene is 0, and DoStoryPoint runs a point of scene 0 at
    // once instead of waiting for a scene to load. The scene is worked out afresh for each
    // sequence, so a change made in one does not reach the next.
    Tid scene = island ? island->scene : 0;
    StoryManager::Sequence& sequence = sequences.emplace_back();
    for (const StoryTable::Node& node : nodes) {
      const StoryManager::Kind* kind = FindKind(node.customType);
      // A skipped node leaves no gap: the indexes that GetIndex returns count the points that were
      // built, not the nodes of the row.
      if (!kind) continue;
      const TypeInfo& type = kind->type();
      Tid pointScene = scene;
      if (StoryManager::TakesOwnScene(type)) {
        const std::string* text = nullptr;
        for (const auto& [name, value] : node.parameters) {
          // If the name occurs more than once, the last value counts.
          if (name == "scene") text = &value;
        }
        const auto own = text ? ParseInt64(*text) : std::nullopt;
        // This leaves BuildRow and so costs the whole row, unlike a failing constructor below,
        // which costs one point.
        if (!own) throw Error(Format("The story point {0} names no scene", node.customType));
        pointScene = *own;
      }
      Ref<StoryPoint> point;
      try {
        point = kind->make(row.tid, pointScene);
      } catch (const std::exception& exception) {
        Log::Error("故事点类型[{0}]构造函数异常！", node.customType);
        Log::Exception(exception);
        // The sequence goes on without this point, so the point before it will lead straight to
        // the one after it.
        continue;
      }
      // Only this type passes its scene on. If it names scene 7 on an island of scene 3, the
      // points after it in the sequence get 7; an StoryPointNpcTransform that names 7 keeps it to
      // itself, and the next point still gets 3.
      if (type.Name() == "StoryPointTaskState") scene = pointScene;
      for (const auto& [name, value] : node.parameters) {
        // A parameter that matches no field is ignored. One that matches but cannot be read throws
        // and ends the row.
        if (const FieldInfo* field = type.FindField(name)) Convert(*field, field->In(*point), value);
      }
      sequence.push_back(std::move(point));
    }
  }
  return sequences;
}

}  // namespace

std::span<const StoryManager::Kind> StoryManager::Kinds() { return kKinds; }

// Compares the short type name, where FindKind compares the full one. BuildRow demands a "scene"
// parameter from the types listed here.
bool StoryManager::TakesOwnScene(const TypeInfo& type) {
  static const std::string_view kOwnScene[] = {"StoryPointTaskState", "StoryPointNpcPassivityTalkState",
                                               "StoryPointNpcFollowState", "StoryPointNpcTransform"};
  return std::ranges::find(kOwnScene, type.Name()) != std::end(kOwnScene);
}

void StoryManager::InitializeOnLoad(std::stop_token stop) {
  // BuildRow looks up rows in all three tables, so building before they are loaded would leave
  // points out or give them scene 0.
  const auto ready = [] {
    return SingletonManager::Initialized() && StoryTable::s_Table.IsLoaded() && IslandTable::s_Table.IsLoaded() &&
           TaskInfoTable::s_Table.IsLoaded();
  };
  while (!stop.stop_requested() && !ready()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The wait ends either because everything is ready or because a stop was asked for, so the stop
  // is tested again before loading.
  if (!stop.stop_requested()) LoadStory();
}

void StoryManager::LoadStory() {
  Guarded(&CreateStoryPoints);
  // Set after the map is filled, and with release order, so that a thread that reads true with
  // acquire order also sees the finished map. It is set after a load that ended early too, since
  // readers would otherwise hold back for good.
  s_LoadOver.store(true, std::memory_order_release);
}

void StoryManager::CreateStoryPoints() {
  // A row that cannot be read ends the load: the rows before it keep their points, and it and the rows after it get
  // none. The story then runs with what was loaded.
  for (const StoryTable& row : StoryTable::Get()) s_StoryPointsMap.Set(row.tid, BuildRow(row));
}

void StoryManager::ResetStory() {
  // The flag goes down before the map is emptied, so code that asks LoadOver first does not take
  // the empty map for a finished load.
  s_LoadOver = false;
  s_StoryPointsMap = {};
}

// Finds the sequence by the identity of the point, not by its key. A point from a map that
// DropRuns has since replaced is not found, so its end starts no successor. The result points into
// the map and must not be kept across a reset or rebuild.
const StoryManager::Sequence* StoryManager::GetStoryPoints(Ptr<StoryPoint> storyPoint) {
  if (!storyPoint) return nullptr;
  const Sequences* sequences = s_StoryPointsMap.Find(storyPoint->TaskId());
  if (!sequences) return nullptr;
  for (const Sequence& sequence : *sequences) {
    for (const Ref<StoryPoint>& point : sequence) {
      if (Same(point, storyPoint)) return &sequence;
    }
  }
  return nullptr;
}

// Gives -1 for a null point or one that is not in the map. DoStoryPoint relies on 1 and above
// meaning that another point comes before it.
int32_t StoryManager::GetIndex(Ptr<StoryPoint> storyPoint) {
  const Sequence* sequence = GetStoryPoints(storyPoint);
  if (!sequence) return -1;
  for (size_t i = 0; i < sequence->size(); ++i) {
    if (Same((*sequence)[i], storyPoint)) return static_cast<int32_t>(i);
  }
  return -1;
}

Ptr<StoryPoint> StoryManager::GetFront(Ptr<StoryPoint> storyPoint) {
  const int32_t index = GetIndex(storyPoint);
  // An index above 0 proves that the sequence exists, so the second lookup needs no null check.
  // The first point and an unknown one both give null.
  return index > 0 ? Ptr<StoryPoint>((*GetStoryPoints(storyPoint))[index - 1]) : nullptr;
}

Ptr<StoryPoint> StoryManager::GetNext(Ptr<StoryPoint> storyPoint) {
  const int32_t index = GetIndex(storyPoint);
  if (index < 0) return nullptr;
  const Sequence& sequence = *GetStoryPoints(storyPoint);
  // In a sequence of three, index 2 gives 3 < 3, which is false, so the last point has no
  // successor and Over starts nothing.
  return index + 1 < static_cast<int32_t>(sequence.size()) ? Ptr<StoryPoint>(sequence[index + 1]) : nullptr;
}

}  // namespace project
