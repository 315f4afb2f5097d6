#pragma once

#include <QWidget>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "features/history/presentation/bloc/history_event.h"

#include "platform/state/subscription.h"

class QAbstractButton;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace kestrow {

class FocusChart;
class HistoryBloc;
struct HistoryLoaded;
struct HistoryProblem;
struct PhaseRecord;
struct SessionOfDay;

namespace platform {
class AppBar;
class TextLabel;
}  // namespace platform

// The history page: today's and this week's focus, the streak, the last 14 days as a chart and
// today's sessions, read from the history state machine each time the page shows. When the
// history cannot be read it says why; when it holds nothing recent it says how to fill it.
// "Export CSV..." writes every phase kept to a file the user picks.
//
// Each of today's sessions can be fixed ("Fix the record" opens its phases under it): a phase or
// the whole session left out of the totals, or counted again, and a focus phase trimmed to the
// minutes that count. Nothing is deleted: each phase stays, marked, and the message that says what
// was done offers to undo it (also Ctrl+Z while it shows).
//
// Escape and Alt+Left go back, as the back control does.
class HistoryPage final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int maximumContentWidth = 720;

  explicit HistoryPage(QWidget* parent = nullptr);
  ~HistoryPage() override;

  // "1 h 35 min", "25 min", "0 min": focus time in whole minutes (focusMinutes counts them).
  static QString focusTime(std::int64_t minutes);
  // "5 min", "1 h 30 min", "30 s": what a session's phases were extended by, in whole minutes
  // (rounded down) from a minute on.
  static QString addedTime(std::int64_t seconds);

  // What the page says when the history cannot be read or written, with how many phases wait to be
  // kept meanwhile, first, when any do.
  static QString problemText(const HistoryProblem& problem, std::int64_t waiting = 0);

  // "away 12 min", "away 40 s": the time away from the desk during a phase or a session.
  static QString awayTime(std::int64_t seconds);

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void _attach();
  void _rebuild();
  void _showOverview(const HistoryLoaded& loaded);
  void _export();
  void _fitContent();
  QWidget* _sessionRow(const SessionOfDay& session, const std::vector<PhaseRecord>& phases);
  QWidget* _fixPanel(const SessionOfDay& session, const std::vector<PhaseRecord>& phases, QWidget* row);
  // Asks the history for `fix`; once it is done, `done` is said with an undo of `undo`, or why it
  // failed. `focusKey` names the control that has the focus again once the rows are rebuilt.
  void _fix(std::vector<HistoryEvent> fix, const QString& done, std::vector<HistoryEvent> undo,
            const QString& focusKey);
  void _trim(const PhaseRecord& phase);

  std::shared_ptr<HistoryBloc> _history;
  platform::Subscription _subscription;
  bool _exporting = false;  // while the user picks where the export goes
  std::set<std::string> _fixing;  // the sessions whose phases show for fixing
  std::shared_ptr<void> _fixWatch;
  // What each fix sent and not yet answered says once done: its message and undo, or nothing
  // (an undo itself).
  struct Answer {
    QString done;
    std::vector<HistoryEvent> undo;
  };
  std::deque<std::optional<Answer>> _answers;
  QString _fixMessage;  // the message of the last fix, which offers its undo
  QString _refocus;  // the fixKey of the control to focus after the next rebuild

  platform::AppBar* _appBar;
  QAbstractButton* _exportButton;
  QStackedLayout* _body;
  QWidget* _loading;
  platform::TextLabel* _problemText;
  QScrollArea* _scroll;
  QWidget* _column;
  QWidget* _notice;
  platform::TextLabel* _noticeText;
  QWidget* _emptyState;
  QWidget* _figures;
  platform::TextLabel* _todayValue;
  platform::TextLabel* _todayDetail;
  platform::TextLabel* _weekValue;
  platform::TextLabel* _weekDetail;
  platform::TextLabel* _streakValue;
  platform::TextLabel* _streakDetail;
  QWidget* _chartCard;
  FocusChart* _chart;
  QWidget* _sessionsCard;
  QVBoxLayout* _sessionRows;
  platform::TextLabel* _noSessionsToday;
};

}  // namespace kestrow
