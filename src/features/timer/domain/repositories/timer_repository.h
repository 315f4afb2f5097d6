#pragma once

#include <cstdint>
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

// This Kestrow keeps the session: no other one reads or writes it while this one runs.
struct SessionOwned {
  bool operator==(const SessionOwned&) const = default;
};
// Another Kestrow (of the same user, in another desktop session) keeps the session; the sentence
// says which and where.
struct SessionHeldElsewhere {
  std::string message;
  std::optional<std::int64_t> pid;
  bool operator==(const SessionHeldElsewhere&) const = default;
};
// Owned, kept by another Kestrow, or unknown because the claim could not be made (said in the
// problem; this Kestrow then keeps the session as well as it can).
using SessionClaim = std::variant<SessionOwned, SessionHeldElsewhere, SessionStoreProblem>;

// Where the session is kept between runs of Kestrow.
class TimerRepository {
 public:
  virtual ~TimerRepository() = default;

  // Makes this Kestrow the one that keeps the session, for as long as it runs, unless another
  // one already is. Asked once, before the first load.
  virtual SessionClaim claimSession() = 0;

  // The stored session, or none. A store that cannot be read or makes no sense is set aside (kept,
  // never deleted) and reported; the next read then finds none.
  virtual StoredSessionRead loadSession() = 0;
  // Replaces the stored session whole: a failed write leaves the previous one as it was.
  virtual std::optional<SessionStoreProblem> saveSession(const StoredSession& session) = 0;
  // Forgets the stored session (there is none at rest).
  virtual std::optional<SessionStoreProblem> clearSession() = 0;
};

}  // namespace kestrow
