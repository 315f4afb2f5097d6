#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

namespace kestrow {

// The storage layer's one error. `what()` is its text form, "CacheException: " and the message.
class CacheException final : public std::exception {
 public:
  explicit CacheException(std::string message)
      : _message(std::move(message)), _text("CacheException: " + _message) {}

  const std::string& message() const { return _message; }
  const char* what() const noexcept override { return _text.c_str(); }

 private:
  std::string _message;
  std::string _text;
};

// A call made with an argument it cannot work with. Keeps what was given, under which name, and why
// it was refused; `what()` reads
// "Invalid argument (totalTargetMinutes): Total target minutes must be greater than zero.: 0".
class ArgumentError final : public std::invalid_argument {
 public:
  ArgumentError(std::int64_t invalidValue, std::string name, std::string message);

  std::int64_t invalidValue() const { return _invalidValue; }
  const std::string& name() const { return _name; }
  const std::string& message() const { return _message; }

 private:
  std::int64_t _invalidValue;
  std::string _name;
  std::string _message;
};

// An integer division or remainder by zero. Raised instead of letting the hardware trap.
class IntegerDivisionByZeroError final : public std::domain_error {
 public:
  IntegerDivisionByZeroError();
};

// A conversion between units (minutes, seconds, microseconds) whose result a signed 64-bit integer
// cannot hold. Raised instead of producing a wrapped, meaningless value.
class IntegerOverflowError final : public std::overflow_error {
 public:
  using std::overflow_error::overflow_error;
};

// A session plan that would hold more phases than can sensibly be kept in memory.
class SessionTooLongError final : public std::length_error {
 public:
  using std::length_error::length_error;
};

}  // namespace kestrow
