#pragma once

#include <string>
#include <utility>
#include <variant>

namespace kestrow {

// Why the history could not be read or written, in one line for people ("The history file is
// damaged: ..."). The kind lets the page pick its wording and the caller decide whether trying
// again may help (`locked`, `readOnly`, `full`, `unsafe` and `unavailable` may pass without a new
// Kestrow: a lock is let go, a disk remounted or emptied, a folder put right).
struct HistoryProblem {
  enum class Kind {
    locked,         // another program holds the file's write lock
    readOnly,       // the file or its folder cannot be written
    corrupt,        // the file is not a history, or is damaged
    newerVersion,   // a newer Kestrow wrote it; this one leaves it alone
    invalidRecord,  // the phase given makes no sense (see whyInvalid)
    full,           // the disk that holds the history has no room left
    unsafe,         // the file or its folder is a link Kestrow did not make, or others may write there
    unavailable,    // anything else: an I/O error, no SQLite driver
  };
  Kind kind;
  std::string message;

  bool operator==(const HistoryProblem&) const = default;
};

// "locked", "readOnly" and so on, for test output and logs.
inline const char* toString(HistoryProblem::Kind kind) {
  switch (kind) {
    case HistoryProblem::Kind::locked:
      return "locked";
    case HistoryProblem::Kind::readOnly:
      return "readOnly";
    case HistoryProblem::Kind::corrupt:
      return "corrupt";
    case HistoryProblem::Kind::newerVersion:
      return "newerVersion";
    case HistoryProblem::Kind::invalidRecord:
      return "invalidRecord";
    case HistoryProblem::Kind::full:
      return "full";
    case HistoryProblem::Kind::unsafe:
      return "unsafe";
    case HistoryProblem::Kind::unavailable:
      return "unavailable";
  }
  return "<unknown>";
}

// What a read gives: the value, or the problem that kept it from being read.
template <typename T>
class HistoryResult {
 public:
  HistoryResult(T value) : _content(std::move(value)) {}                   // NOLINT: implicit by design
  HistoryResult(HistoryProblem problem) : _content(std::move(problem)) {}  // NOLINT: implicit by design

  bool ok() const { return std::holds_alternative<T>(_content); }
  // Only when ok().
  const T& value() const { return std::get<T>(_content); }
  T& value() { return std::get<T>(_content); }
  // Only when !ok().
  const HistoryProblem& problem() const { return std::get<HistoryProblem>(_content); }

 private:
  std::variant<T, HistoryProblem> _content;
};

}  // namespace kestrow
