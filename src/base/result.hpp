#pragma once
// A value or the message the user will see. g++ 12 has no std::expected, so the core
// carries its own: small, [[nodiscard]], and with the error as plain text.

#include <cassert>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace corvella {

// The error of the portable core: one message, shown to the user as it stands.
struct Error {
  std::string message;
  friend bool operator==(const Error&, const Error&) = default;
};

template <class E>
struct Unexpected {
  E error;
};

inline Unexpected<Error> fail(std::string message) { return {Error{std::move(message)}}; }

template <class T, class E = Error>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  // Laid out by hand: this clang-format runs a requires clause into the declaration.
  // clang-format off
  template <class U>
    requires std::is_constructible_v<E, U&&>
  Result(Unexpected<U> e) : v_(std::in_place_index<1>, E(std::move(e.error))) {}
  // clang-format on

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & {
    assert(ok());
    return std::get<0>(v_);
  }
  const T& value() const& {
    assert(ok());
    return std::get<0>(v_);
  }
  T&& value() && {
    assert(ok());
    return std::get<0>(std::move(v_));
  }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  const E& error() const& {
    assert(!ok());
    return std::get<1>(v_);
  }
  E&& error() && {
    assert(!ok());
    return std::get<1>(std::move(v_));
  }

 private:
  std::variant<T, E> v_;
};

template <class E>
class [[nodiscard]] Result<void, E> {
 public:
  Result() = default;
  // Laid out by hand: this clang-format runs a requires clause into the declaration.
  // clang-format off
  template <class U>
    requires std::is_constructible_v<E, U&&>
  Result(Unexpected<U> e) : error_(E(std::move(e.error))), failed_(true) {}
  // clang-format on

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const E& error() const& {
    assert(failed_);
    return error_;
  }
  E&& error() && {
    assert(failed_);
    return std::move(error_);
  }

 private:
  E error_{};
  bool failed_ = false;
};

using Status = Result<void>;

}  // namespace corvella
