#pragma once

#include "base/text/text.h"
#include "project/common.h"

namespace project {

struct StringExtension {
  /// The text elements of a string, one by one: a base character with its combining marks counts as one. Worked out
  /// afresh each time the sequence is walked.
  class ChildStrings {
   public:
    explicit ChildStrings(std::string text) : m_Text(std::move(text)) {}
    std::vector<std::string_view>::const_iterator begin() const {
      m_Elements = Graphemes(m_Text);
      return m_Elements.cbegin();
    }
    std::vector<std::string_view>::const_iterator end() const { return m_Elements.cend(); }

   private:
    std::string m_Text;
    mutable std::vector<std::string_view> m_Elements;
  };

  static ChildStrings ChildString(std::string str) { return ChildStrings(std::move(str)); }
};

}  // namespace project
