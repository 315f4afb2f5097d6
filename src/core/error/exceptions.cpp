/*
 * Composes the `what()` texts of two error types.
 */
#include "core/error/exceptions.h"

#include <utility>

namespace kestrow {

// The base is initialized before the members, so its text is composed while `name` and `message`
// are still unmoved.
ArgumentError::ArgumentError(std::int64_t invalidValue, std::string name, std::string message)
    : std::invalid_argument("Invalid argument (" + name + "): " + message + ": " +
                            std::to_string(invalidValue)),
      _invalidValue(invalidValue),
      _name(std::move(name)),
      _message(std::move(message)) {}

IntegerDivisionByZeroError::IntegerDivisionByZeroError()
    : std::domain_error("IntegerDivisionByZeroException") {}

}  // namespace kestrow
