#include "display/animation/clip_blender.h"

#include "display/animation/animated_field.h"

namespace display {

struct ClipBlender::Field {
  /// Opens the mix for a clip of that layer.
  void Touch(uint32_t currentLayer) {
    if (!driven && isReal) rest = handle.Real();
    if (!driven && !isReal) discreteRest = handle.Discrete();
    driven = true;
    if (!std::exchange(mixed, true)) {
      real = below = rest;
    } else if (layer != currentLayer) {
      below = real;
    }
    layer = currentLayer;
  }

  FieldHandle handle;
  bool isReal;
  /// It holds a clip's value, and its own is put by as the rest value.
  bool driven = false;
  /// A clip has been added for it since the last Write.
  bool mixed = false;
  uint32_t layer = 0;

  double rest = 0;
  /// The result of the layers before `layer`.
  double below = 0;
  double real = 0;

  DiscreteValue discreteRest;
  /// A key of a bound clip, or null for the rest value.
  const DiscreteValue* discrete = nullptr;
};

struct ClipBlender::Binding {
  Ref<AnimationClip> clip;
  /// Each of the clip's fields that was found, with its index in m_Fields.
  std::vector<std::pair<const AnimatedField*, size_t>> fields;
};

ClipBlender::ClipBlender() = default;
ClipBlender::~ClipBlender() = default;

void ClipBlender::Add(const SceneObject& root, AnimationClip& clip, float place, float weight) {
  if (weight <= 0) return;
  for (const auto [keys, index] : Bind(root, clip).fields) {
    Field& field = m_Fields[index];
    if (!field.handle.Item()) continue;
    field.Touch(m_Layer);
    if (field.isReal) {
      field.real += (keys->reals.Blended(place) - field.below) * weight;
    } else if (weight >= 0.5f) {
      field.discrete = &keys->discretes.Held(place);
    }
  }
}

void ClipBlender::Write() {
  // By index, and the list is drained from its end: switching an object or telling a component may re-enter.
  for (size_t i = 0; i < m_Fields.size(); ++i) {
    if (!WriteField(m_Fields[i])) continue;
    const Ptr<Component> component = static_cast<Component*>(m_Fields[i].handle.Item().Get());
    if (m_Changed.empty() || !Same(m_Changed.back(), component)) m_Changed.push_back(component);
  }
  while (!m_Changed.empty()) {
    const Ref<Component> component = m_Changed.back();
    m_Changed.pop_back();
    if (component) component->NotifyFieldsChanged();
  }
}

void ClipBlender::Release() {
  for (Field& field : m_Fields) {
    field.mixed = false;
    field.discrete = nullptr;
  }
  Write();
  m_Fields.clear();
  m_Bindings.clear();
}

bool ClipBlender::WriteField(Field& field) {
  if (!field.driven || !field.handle.Item()) return false;
  field.driven = std::exchange(field.mixed, false);
  if (field.isReal) return field.handle.SetReal(field.driven ? field.real : field.rest);
  const DiscreteValue* value = std::exchange(field.discrete, nullptr);
  return field.handle.SetDiscrete(value ? *value : field.discreteRest);
}

const ClipBlender::Binding& ClipBlender::Bind(const SceneObject& root, AnimationClip& clip) {
  const auto known = std::ranges::find(m_Bindings, &clip, [](const Binding& binding) { return binding.clip.Get(); });
  if (known != m_Bindings.end()) return *known;

  Binding& binding = m_Bindings.emplace_back(&clip);
  const AnimatedField* missing = nullptr;
  for (const AnimatedField& keys : clip.Fields()) {
    const std::optional<FieldHandle> handle = keys.Find(root);
    if (!handle) {
      missing = &keys;
      continue;
    }
    const size_t index = std::ranges::find(m_Fields, *handle, &Field::handle) - m_Fields.begin();
    if (index == m_Fields.size()) m_Fields.push_back({*handle, keys.IsReal()});
    binding.fields.emplace_back(&keys, index);
  }
  if (missing) {
    const std::string what = missing->component ? missing->component->Name() : "object";
    Log::Warning("{0}: the clip {1} finds no {2} at \"{3}\"", root, clip, what, missing->path);
  }
  return binding;
}

}  // namespace display
