// Times the history on ten years of daily use: 3,653 days of 14 focus phases and 13 breaks each
// (98,631 phases; every day has a completed focus phase, so the streak is as long as the history
// and its walk does the most work it can). Saved one phase at a time through the repository, as
// the timer does. Then, on the file reopened: opening it (with its integrity check), reading the
// page's overview (20 times), opening the history page itself (21 times: made, shown, its overview
// read and the whole page drawn once), the whole export (5 times), saving one more phase (1000
// times) and the checkpoint that follows the saves; prints the median and the worst in
// milliseconds and the file's size. Built with the tests as history_bench; run
// tools/bench/history.sh.
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "features/history/data/datasources/history_database.h"
#include "features/history/data/repositories/history_repository_impl.h"
#include "features/history/domain/usecases/get_history_overview_usecase.h"
#include "features/history/domain/usecases/local_calendar.h"
#include "features/history/presentation/bloc/history_bloc.h"
#include "features/history/presentation/pages/history_page.h"
#include "platform/state/event_queue.h"
#include "platform/time/clock.h"
#include "platform/ui/scope.h"
#include "platform/ui/theme.h"

namespace {

using namespace kestrow;

constexpr int years = 10;
constexpr int focusPerDay = 14;

// The phase `index` of `day` (focus and break taking turns from 08:00 local time).
PhaseRecord phaseOn(QDate day, int index, const QTimeZone& zone) {
  const bool focus = index % 2 == 0;
  const QDateTime start = QDateTime(day, QTime(8, 0), zone).addSecs(static_cast<qint64>(index) * 1500);
  const std::int64_t run = focus ? 1500 - (index % 6 == 4 ? 700 : 0) : 300;
  const QDateTime end = start.addSecs(run);
  const PhaseOutcome outcome = index % 6 == 4 ? PhaseOutcome::stopped : PhaseOutcome::completed;
  return PhaseRecord{
      .sessionId = QStringLiteral("%1-%2").arg(day.toJulianDay()).arg(index / 9).toStdString(),
      .type = focus ? SessionPhaseType::focus : SessionPhaseType::breakTime,
      .plannedSeconds = focus ? 1500 : 300,
      .start = platform::DateTime{start.toMSecsSinceEpoch() * 1000, false},
      .startOffsetSeconds = start.offsetFromUtc(),
      .end = platform::DateTime{end.toMSecsSinceEpoch() * 1000, false},
      .endOffsetSeconds = end.offsetFromUtc(),
      .secondsRun = run,
      .outcome = outcome,
  };
}

struct Times {
  double median;
  double worst;
};

Times timeRuns(int runs, const std::function<void(int)>& work) {
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    QElapsedTimer timer;
    timer.start();
    work(run);
    times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
  }
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], times.back()};
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  platform::loadEmbeddedFonts();
  QTemporaryDir scratch;
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : scratch.path();
  QDir().mkpath(folder);
  const QString path = folder + "/history.sqlite";
  QFile::remove(path);
  const QTimeZone zone = QTimeZone::systemTimeZone();
  const QDate today = QDate::currentDate();
  const QDate first = today.addYears(-years);

  long long phases = 0;
  QElapsedTimer seeding;
  seeding.start();
  {
    HistoryRepositoryImpl history(path);
    for (QDate day = first; day < today; day = day.addDays(1)) {
      for (int index = 0; index < 2 * focusPerDay - 1; ++index, ++phases) {
        if (auto problem = history.record(phaseOn(day, index, zone))) {
          std::fprintf(stderr, "%s\n", problem->message.c_str());
          return 1;
        }
      }
    }
  }
  std::printf("seeded %lld phases over %lld days in %.1f s (one transaction each)\n", phases,
              static_cast<long long>(first.daysTo(today)), static_cast<double>(seeding.elapsed()) / 1000);

  std::unique_ptr<HistoryRepositoryImpl> history;
  const Times opening = timeRuns(1, [&](int) { history = std::make_unique<HistoryRepositoryImpl>(path); });
  if (auto problem = history->status()) {
    std::fprintf(stderr, "%s\n", problem->message.c_str());
    return 1;
  }
  std::printf("open, with quick_check          %9.3f ms\n", opening.median);

  HistoryOverview overview;
  const Times reading =
      timeRuns(20, [&](int) { overview = GetHistoryOverviewUseCase(*history)(today).value(); });
  std::printf(
      "page overview   median %9.3f ms  worst %9.3f ms  (streak %lld days, week %lld s, today %zu phases)\n",
      reading.median, reading.worst, static_cast<long long>(overview.streakDays),
      static_cast<long long>(overview.week.seconds), overview.todaysPhases.size());

  // The page as the frame opens it: made under the history's scope, shown at the window's size, its
  // overview read, and drawn whole.
  std::shared_ptr<HistoryRepository> shared(history.get(), [](HistoryRepository*) {});
  auto bloc =
      std::make_shared<HistoryBloc>([shared] { return shared; }, std::make_shared<platform::SystemClock>());
  // The first page of the run also pays for what any first screen pays once (the fonts' glyphs,
  // the style): it is timed on its own, and the program's home page has paid most of it already.
  double firstPage = 0;
  const Times opening_page = timeRuns(21, [&](int run) {
    QElapsedTimer clock;
    clock.start();
    auto* page = new HistoryPage;
    platform::Scope<HistoryBloc> scope(bloc, page);
    scope.resize(980, 620);
    scope.show();
    platform::EventQueue::drain();
    [[maybe_unused]] const QPixmap drawn = scope.grab();
    if (run == 0) firstPage = static_cast<double>(clock.nsecsElapsed()) / 1e6;
  });
  std::printf("history page    median %9.3f ms  worst %9.3f ms  (made, shown, read and drawn; 21 times)\n",
              opening_page.median, opening_page.worst);
  std::printf("  the first of them              %9.3f ms  (the run's first screen)\n", firstPage);

  std::size_t exported = 0;
  const Times exporting =
      timeRuns(5, [&](int) { exported = history->phasesSince(std::nullopt).value().size(); });
  std::printf("whole export    median %9.3f ms  worst %9.3f ms  (%zu phases)\n", exporting.median,
              exporting.worst, exported);

  // Each a new phase (today's, then the days after), so that every save writes: a phase kept
  // already is left as it is and writes nothing.
  const Times saving = timeRuns(1000, [&](int run) {
    if (auto problem = history->record(phaseOn(today.addDays(run / 27), run % 27, zone)))
      std::fprintf(stderr, "%s\n", problem->message.c_str());
  });
  std::printf("save one phase  median %9.3f ms  worst %9.3f ms  (1000 saves)\n", saving.median, saving.worst);
  // The log of those saves folded into the file, as the event loop does it a moment after a save:
  // the work no save does, here for all 1000 at once.
  QThread::msleep(HistoryDatabase::checkpointDelayMs + 100);
  const Times folding = timeRuns(1, [](int) { QCoreApplication::processEvents(); });
  std::printf("deferred checkpoint of their log %9.3f ms  (on the event loop, after the saves)\n",
              folding.median);

  history.reset();  // the last connection folds the write-ahead log into the file
  std::printf("file size       %.2f MB (%lld bytes)\n", static_cast<double>(QFileInfo(path).size()) / 1e6,
              static_cast<long long>(QFileInfo(path).size()));
  return 0;
}
