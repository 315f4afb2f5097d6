/*
 * Hands each repository call straight to the local data source and returns its answer unchanged,
 * so callers depend on the domain's interface and not on how the session is stored.
 */
#pragma once

#include <memory>

#include "features/timer/data/datasources/timer_local_datasource.h"
#include "features/timer/domain/repositories/timer_repository.h"

namespace kestrow {

class TimerRepositoryImpl final : public TimerRepository {
 public:
  // The data source must not be null, as every call goes through it unchecked.
  explicit TimerRepositoryImpl(std::shared_ptr<TimerLocalDataSource> localDataSource)
      : _localDataSource(std::move(localDataSource)) {}

  SessionClaim claimSession() override { return _localDataSource->claimSession(); }
  StoredSessionRead loadSession() override { return _localDataSource->readSession(); }
  std::optional<SessionStoreProblem> saveSession(const StoredSession& session) override {
    return _localDataSource->writeSession(session);
  }
  std::optional<SessionStoreProblem> clearSession() override { return _localDataSource->removeSession(); }

 private:
  std::shared_ptr<TimerLocalDataSource> _localDataSource;
};

}  // namespace kestrow
