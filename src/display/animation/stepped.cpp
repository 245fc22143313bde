/*
 * Steps components in the order in which they joined, with one list for each phase, made and
 * hooked to the frame at the first join. Components are held weakly, and entries whose component
 * is gone are dropped after the steps.
 */
#include "display/animation/stepped.h"

namespace display {

class Stepped::Members {
 public:
  static Members& Of(Phase phase) {
    static std::map<Phase, Members> all;
    const auto [entry, added] = all.try_emplace(phase);
    // A map never moves its elements, so the callback can keep this pointer.
    Members* members = &entry->second;
    if (added) Frame::On(phase, [members] { members->Step(); });
    return *members;
  }

  void Add(Component& component, Stepped& stepped) { m_Entries.push_back({&component, &stepped}); }

 private:
  struct Entry {
    Weak<Component> component;
    Stepped* stepped;
  };

  void Step() {
    // By index, since a step may bring in more. Those wait for the next frame.
    for (size_t i = 0, count = m_Entries.size(); i < count; ++i) {
      if (!m_Entries[i].component) continue;
      Stepped& stepped = *m_Entries[i].stepped;
      if (stepped.StaysInPhase()) {
        Guarded([&] { stepped.StepFrame(); });
      } else {
        // It may join again later, at the end of the list.
        stepped.m_Joined = false;
        m_Entries[i].component.Reset();
      }
    }
    std::erase_if(m_Entries, [](const Entry& entry) { return !entry.component; });
  }

  std::vector<Entry> m_Entries;
};

void Stepped::JoinPhase(Phase phase, Component& self) {
  if (!std::exchange(m_Joined, true)) Members::Of(phase).Add(self, *this);
}

}  // namespace display
