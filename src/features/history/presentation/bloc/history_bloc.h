#pragma once

#include <QTimeZone>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "features/history/domain/repositories/history_repository.h"
#include "features/history/presentation/bloc/history_event.h"
#include "features/history/presentation/bloc/history_state.h"
#include "platform/state/bloc.h"
#include "platform/support/listeners.h"
#include "platform/time/clock.h"

namespace kestrow {

// What the history page and the settings page's "Clear history" read and change the history
// through.
//
// The history file is opened when first needed (it is checked on opening, which takes a moment
// for a long one), through `repository`, which is called at most once.
class HistoryBloc final : public platform::Bloc<HistoryEvent, HistoryState> {
 public:
  using RepositoryProvider = std::function<std::shared_ptr<HistoryRepository>()>;
  // The zone "today" is counted in; the system's by default.
  using ZoneProvider = std::function<QTimeZone()>;

  HistoryBloc(RepositoryProvider repository, std::shared_ptr<const platform::Clock> clock,
              ZoneProvider zone = &QTimeZone::systemTimeZone);

  // When the person's day starts, in seconds after midnight, asked at every reading; midnight
  // until set.
  void setDayStart(std::function<std::int64_t()> dayStartSeconds) { _dayStart = std::move(dayStartSeconds); }

  // Whether anything has asked for the overview yet: until then nothing needs refreshing.
  bool wasRequested() const { return _requested; }

  // Every phase kept, as CSV text, or why it cannot be read.
  HistoryResult<std::string> csvOfEveryPhase();

  // Calls `listener` with the outcome of every clear (nullopt when it worked), until the returned
  // handle is dropped.
  [[nodiscard]] std::shared_ptr<void> watchClears(
      std::function<void(std::optional<HistoryProblem>)> listener);

  // Calls `listener` with the outcome of every fix of the record (HistoryLeftOut,
  // HistoryFocusTrimmed; nullopt when it worked), after the overview has been read again, until
  // the returned handle is dropped.
  [[nodiscard]] std::shared_ptr<void> watchFixes(
      std::function<void(std::optional<HistoryProblem>)> listener);

 private:
  QCoro::Task<> _onRequested(const HistoryRequested& event, platform::Emitter<HistoryState>& emit);
  QCoro::Task<> _onCleared(const HistoryCleared& event, platform::Emitter<HistoryState>& emit);
  QCoro::Task<> _onLeftOut(const HistoryLeftOut& event, platform::Emitter<HistoryState>& emit);
  QCoro::Task<> _onTrimmed(const HistoryFocusTrimmed& event, platform::Emitter<HistoryState>& emit);
  void _fixed(std::optional<HistoryProblem> problem, platform::Emitter<HistoryState>& emit);
  void _read(platform::Emitter<HistoryState>& emit);
  HistoryRepository& _history();

  RepositoryProvider _provider;
  std::shared_ptr<HistoryRepository> _repository;
  std::shared_ptr<const platform::Clock> _clock;
  ZoneProvider _zone;
  std::function<std::int64_t()> _dayStart = [] { return std::int64_t{0}; };
  bool _requested = false;
  platform::Listeners<std::optional<HistoryProblem>> _clearListeners;
  platform::Listeners<std::optional<HistoryProblem>> _fixListeners;
};

}  // namespace kestrow
