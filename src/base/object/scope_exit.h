#pragma once

#include <utility>

namespace base {

/// Runs a function when the scope is left, by whatever way.
template <class F>
class [[nodiscard]] ScopeExit {
 public:
  explicit ScopeExit(F function) : m_Function(std::move(function)) {}
  ScopeExit(const ScopeExit&) = delete;
  ~ScopeExit() { m_Function(); }

 private:
  F m_Function;
};

/// Gives a variable another value until the scope is left.
template <class T>
class [[nodiscard]] ScopedValue {
 public:
  template <class U>
  ScopedValue(T& variable, U&& value)
      : m_Variable(variable), m_Saved(std::exchange(variable, std::forward<U>(value))) {}
  ScopedValue(const ScopedValue&) = delete;
  ~ScopedValue() { m_Variable = std::move(m_Saved); }

 private:
  T& m_Variable;
  T m_Saved;
};

}  // namespace base
