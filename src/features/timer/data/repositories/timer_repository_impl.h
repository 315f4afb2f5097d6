#pragma once

#include <memory>

#include "features/timer/data/datasources/timer_local_datasource.h"
#include "features/timer/domain/repositories/timer_repository.h"

namespace kestrow {

class TimerRepositoryImpl final : public TimerRepository {
 public:
  explicit TimerRepositoryImpl(std::shared_ptr<TimerLocalDataSource> localDataSource)
      : _localDataSource(std::move(localDataSource)) {}

 private:
  std::shared_ptr<TimerLocalDataSource> _localDataSource;
};

}  // namespace kestrow
