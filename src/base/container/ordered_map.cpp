/*
 * Keeps each node on a doubly linked list for the order and, once there are buckets, on a bucket's
 * chain for lookup. Whatever changes the list raises the version, by which RequireUnchanged
 * notices a walk that has gone stale.
 */
#include "base/container/ordered_map.h"

namespace base::detail {

void OrderedLinks::Link(Node* node, Node* successor) {
  node->next = successor;
  node->previous = successor ? successor->previous : m_Last;
  (node->previous ? node->previous->next : m_First) = node;
  (successor ? successor->previous : m_Last) = node;
  ++m_Version;

  auto addToBucket = [this](Node* added) {
    added->nextInBucket = std::exchange(m_Buckets[BucketIndex(added->hash)], added);
  };
  ++m_Size;
  if (m_Buckets.empty() && m_Size <= kUnhashedSize) return;
  if (m_Size <= m_Buckets.size()) return addToBucket(node);
  // The fifth node brings 8 buckets, the ninth 16: always a power of two, since BucketIndex masks
  // with the size. The new node is already in the list, so the refill covers it.
  m_Buckets.assign(std::max(2 * kUnhashedSize, m_Buckets.size() * 2), nullptr);
  for (Node* each = m_First; each; each = each->next) addToBucket(each);
}

void OrderedLinks::Unlink(Node* node) {
  if (!m_Buckets.empty()) {
    // The node must be in this table, or the search runs off the chain's end.
    Node** slot = &m_Buckets[BucketIndex(node->hash)];
    while (*slot != node) slot = &(*slot)->nextInBucket;
    *slot = node->nextInBucket;
  }
  (node->previous ? node->previous->next : m_First) = node->next;
  (node->next ? node->next->previous : m_Last) = node->previous;
  --m_Size;
  ++m_Version;
}

OrderedLinks::Node* OrderedLinks::UnlinkAll() {
  if (!m_Buckets.empty()) {
    // Clears only the buckets in use and keeps their storage.
    for (Node* node = m_First; node; node = node->next) m_Buckets[BucketIndex(node->hash)] = nullptr;
  }
  m_Size = 0;
  m_Last = nullptr;
  ++m_Version;
  return std::exchange(m_First, nullptr);
}

void OrderedLinks::Swap(OrderedLinks& other) noexcept {
  std::swap(m_First, other.m_First);
  std::swap(m_Last, other.m_Last);
  std::swap(m_Size, other.m_Size);
  m_Buckets.swap(other.m_Buckets);
  ++m_Version;
  ++other.m_Version;
}

void OrderedLinks::RequireUnchanged(size_t version) const {
  if (version != m_Version) throw Error("The collection was changed during a walk over it");
}

}  // namespace base::detail
