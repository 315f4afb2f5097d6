#pragma once

#include <optional>
#include <string>

#include "features/timer/domain/repositories/timer_repository.h"
#include "platform/support/own_file.h"

namespace kestrow {

// The session file.
class TimerLocalDataSource {
 public:
  virtual ~TimerLocalDataSource() = default;
  virtual SessionClaim claimSession() = 0;
  virtual StoredSessionRead readSession() = 0;
  virtual std::optional<SessionStoreProblem> writeSession(const StoredSession& session) = 0;
  virtual std::optional<SessionStoreProblem> removeSession() = 0;
};

// The session as JSON in one small file of mode 0600, replaced whole (written beside it, synced,
// then renamed over it), so that a crash or a full disk leaves the old file or the new one, never
// a mix. A file that cannot be read or makes no sense is renamed to `<file>.bad` (or `.bad.1` …
// when that exists). A symbolic link in the file's place is never followed, replaced or removed,
// and a folder that others can write is not written in (see platform/support/own_file.h).
//
// The process that claims the session holds a lock beside the file for as long as it runs; a
// second Kestrow of the same user (in another desktop session, on a bus of its own) finds it taken.
class TimerLocalDataSourceImpl final : public TimerLocalDataSource {
 public:
  // A session file is a few hundred bytes; anything past this is not one.
  static constexpr std::int64_t largestFile = 1 << 20;

  explicit TimerLocalDataSourceImpl(std::string path);

  // $XDG_STATE_HOME/Kestrow/session.json, with ~/.local/state where XDG_STATE_HOME is unset or not
  // an absolute path.
  static std::string defaultPath();

  SessionClaim claimSession() override;
  StoredSessionRead readSession() override;
  std::optional<SessionStoreProblem> writeSession(const StoredSession& session) override;
  std::optional<SessionStoreProblem> removeSession() override;

  const std::string& path() const { return _path; }

 private:
  // Renames the file out of the way; says where it went, or why it could not.
  std::string _setAside();

  std::string _path;
  // Held from the claim on, so that the kernel lets go of it only when this process ends.
  std::optional<platform::ProcessLock> _lock;
};

}  // namespace kestrow
