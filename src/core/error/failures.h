#pragma once

#include <exception>
#include <string>
#include <utility>

namespace kestrow {

// A failure as the domain sees it, whatever layer it came from. `what()` is its text form: the
// concrete type's name, ": " and the message.
class Failure : public std::exception {
 public:
  const std::string& message() const { return _message; }
  const char* what() const noexcept override { return _text.c_str(); }

 protected:
  Failure(const std::string& typeName, std::string message)
      : _message(std::move(message)), _text(typeName + ": " + _message) {}

 private:
  std::string _message;
  std::string _text;
};

// Stored data could not be read or written.
class CacheFailure final : public Failure {
 public:
  explicit CacheFailure(std::string message) : Failure("CacheFailure", std::move(message)) {}
};

}  // namespace kestrow
