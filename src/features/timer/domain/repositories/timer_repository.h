#pragma once

#include <optional>
#include <string>
#include <variant>

#include "features/timer/domain/entities/stored_session.h"

namespace kestrow {

struct NoStoredSession {
  bool operator==(const NoStoredSession&) const = default;
};
// What went wrong with the stored session, in a sentence that names the file.
struct SessionStoreProblem {
  std::string message;
  bool operator==(const SessionStoreProblem&) const = default;
};
using StoredSessionRead = std::variant<NoStoredSession, StoredSession, SessionStoreProblem>;

// Where the session is kept between runs of Kestrow.
class TimerRepository {
 public:
  virtual ~TimerRepository() = default;

  // The stored session, or none. A store that cannot be read or makes no sense is set aside (kept,
  // never deleted) and reported; the next read then finds none.
  virtual StoredSessionRead loadSession() = 0;
  // Replaces the stored session whole: a failed write leaves the previous one as it was.
  virtual std::optional<SessionStoreProblem> saveSession(const StoredSession& session) = 0;
  // Forgets the stored session (there is none at rest).
  virtual std::optional<SessionStoreProblem> clearSession() = 0;
};

}  // namespace kestrow
