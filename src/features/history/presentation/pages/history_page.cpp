#include "features/history/presentation/pages/history_page.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QLocale>
#include <QPointer>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "features/history/presentation/bloc/history_bloc.h"
#include "features/history/presentation/widgets/focus_chart.h"
#include "features/history/presentation/widgets/trim_focus_dialog.h"
#include "platform/support/own_file.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/card.h"
#include "platform/ui/circular_progress_indicator.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/outlined_button.h"
#include "platform/ui/scope.h"
#include "platform/ui/scroll_bars.h"
#include "platform/ui/snack_bar.h"
#include "platform/ui/snack_bar_host.h"
#include "platform/ui/text_label.h"
#include "platform/ui/theme.h"

namespace kestrow {
namespace {

using namespace std::chrono_literals;

constexpr int pageMargin = 24;
constexpr int gap = 16;
constexpr int minimumChartHeight = 120;
constexpr int contentTop = 8;  // the least room between the title bar and the content

// Only a count of exactly 1 takes the singular: 0 gives "0 breaks", 1 gives "1 break".
QString plural(std::int64_t count, const char* one, const char* many) {
  return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

// The name becomes the widget's object name, by which style sheets and findChild can reach it. The
// text may be left out for labels that are filled when a state arrives.
platform::TextLabel* label(QWidget* parent, const platform::TextStyle& style, const char* name,
                           const QString& text = {}) {
  auto* made = new platform::TextLabel(text, parent);
  made->setObjectName(QLatin1String(name));
  made->setTextStyle(style);
  made->setWordWrap(true);
  return made;
}

// A card of one figure: what it counts, the figure, and a line under it.
platform::Card* figureCard(const QString& title, const char* name, platform::TextLabel*& value,
                           platform::TextLabel*& detail) {
  const auto& theme = platform::Theme::current();
  // Made without a parent: the layout the card is added to gives it one, and with it an owner.
  auto* card = new platform::Card;
  card->setObjectName(QLatin1String(name));
  auto* items = new QVBoxLayout(card);
  items->setContentsMargins(20, 16, 20, 16);
  items->setSpacing(4);
  items->addWidget(label(card,
                         theme.text.labelLarge.withColour(platform::toQColor(theme.colours.onSurfaceVariant)),
                         "figureTitle", title));
  // Handed back through the reference parameter, as the detail label is below, so that
  // _showOverview can change the text on every read without rebuilding the card.
  value = label(card, theme.text.headlineSmall, "figureValue");
  items->addWidget(value);
  detail = label(card, theme.text.bodyMedium.withColour(platform::toQColor(theme.colours.onSurfaceVariant)),
                 "figureDetail");
  items->addWidget(detail);
  // Takes up spare height, so the three lines stay at the top when a neighbouring card in the row
  // is taller because its text wraps.
  items->addStretch(1);
  return card;
}

// A card with a title over what the page puts into the layout returned, `spacing` apart.
std::pair<platform::Card*, QVBoxLayout*> titledCard(QWidget* parent, const char* name, const QString& title,
                                                    int spacing) {
  // The caller gets both parts: the card to show or hide as a whole, the layout to add content
  // below the title.
  auto* card = new platform::Card(parent);
  card->setObjectName(QLatin1String(name));
  auto* items = new QVBoxLayout(card);
  items->setContentsMargins(20, 16, 20, 12);
  items->setSpacing(spacing);
  items->addWidget(label(card, platform::Theme::current().text.titleLarge.withSize(18), "cardTitle", title));
  return {card, items};
}

// The clock time a record's instant showed on its own clock, as "9:05 AM".
QString clockTime(const platform::DateTime& instant, std::int32_t offsetSeconds) {
  // The recorded offset is added to the UTC time, so the result does not depend on the zone the
  // computer is in now. An instant at 08:05 UTC with an offset of 3600 reads as 9:05 AM.
  const QDateTime local =
      QDateTime::fromMSecsSinceEpoch(instant.microsecondsSinceEpoch / 1000, Qt::UTC).addSecs(offsetSeconds);
  // A fixed English locale keeps the times in the language of the rest of the page, whatever the
  // system uses.
  return QLocale(QLocale::English, QLocale::UnitedStates).toString(local.time(), QStringLiteral("h:mm AP"));
}

QString howItEnded(PhaseOutcome outcome) {
  switch (outcome) {
    case PhaseOutcome::stopped:
      return QStringLiteral("stopped");
    case PhaseOutcome::replaced:
      return QStringLiteral("replaced by a new session");
    case PhaseOutcome::restored:
      return QStringLiteral("ran on while Kestrow was closed");
    case PhaseOutcome::skipped:  // counted with the session's other skipped phases
    case PhaseOutcome::completed:
      break;
  }
  return {};
}

// What a phase is called in messages and screen-reader names: "the focus phase of 9:05 AM".
QString phaseName(const PhaseRecord& phase) {
  return QStringLiteral("the %1 of %2")
      .arg(phase.type == SessionPhaseType::focus ? QStringLiteral("focus phase")
                                                 : phase.longBreak ? QStringLiteral("long break")
                                                                   : QStringLiteral("break"),
           clockTime(phase.start, phase.startOffsetSeconds));
}

QString capitalised(QString text) {
  if (!text.isEmpty()) text[0] = text[0].toUpper();
  return text;
}

// The controls of a row that keep their place when the rows are built again, and so the focus.
QString fixKey(const char* what, const PhaseRecord& phase) {
  return QStringLiteral("%1|%2|%3")
      .arg(QLatin1String(what), QString::fromStdString(phase.sessionId))
      .arg(phase.start.microsecondsSinceEpoch);
}

QString fixKey(const char* what, const std::string& sessionId) {
  return QStringLiteral("%1|%2").arg(QLatin1String(what), QString::fromStdString(sessionId));
}

platform::OutlinedButton* fixButton(QWidget* parent, const char* name, const QString& label,
                                    const QString& accessibleName, const QString& key) {
  auto* button = new platform::OutlinedButton(label, QString(), parent);
  button->setObjectName(QLatin1String(name));
  button->setAccessibleName(accessibleName);
  button->setProperty("fixKey", key);
  return button;
}

// The focus a phase counts, in whole minutes, and what it ran.
std::int64_t minutesRun(const PhaseRecord& phase) { return std::max<std::int64_t>(phase.secondsRun, 0) / 60; }

}  // namespace

QString HistoryPage::focusTime(std::int64_t minutes) {
  minutes = std::max<std::int64_t>(minutes, 0);
  if (minutes < 60) return QStringLiteral("%1 min").arg(minutes);
  if (minutes % 60 == 0) return QStringLiteral("%1 h").arg(minutes / 60);
  return QStringLiteral("%1 h %2 min").arg(minutes / 60).arg(minutes % 60);
}

QString HistoryPage::addedTime(std::int64_t seconds) {
  if (seconds < 60) return QStringLiteral("%1 s").arg(std::max<std::int64_t>(seconds, 0));
  return focusTime(seconds / 60);
}

QString HistoryPage::awayTime(std::int64_t seconds) {
  return QStringLiteral("away ") + addedTime(seconds);
}

QString HistoryPage::problemText(const HistoryProblem& problem, std::int64_t waiting) {
  QString lead;
  if (waiting > 0) {
    lead = (waiting == 1 ? QStringLiteral("1 phase is waiting to be saved")
                         : QStringLiteral("%1 phases are waiting to be saved").arg(waiting)) +
           QStringLiteral("; Kestrow saves them, in order, as soon as the history can take them.\n");
  }
  switch (problem.kind) {
    case HistoryProblem::Kind::locked:
      lead += QStringLiteral("The history is in use by another program. Try again in a moment.");
      break;
    case HistoryProblem::Kind::readOnly:
      lead += QStringLiteral("The history file can't be written, so new phases wait until it can.");
      break;
    case HistoryProblem::Kind::full:
      lead += QStringLiteral("The disk that holds the history is full, so new phases wait until there is room.");
      break;
    case HistoryProblem::Kind::unsafe:
      lead += QStringLiteral("The history's folder or file isn't safe to use, so Kestrow leaves it alone.");
      break;
    case HistoryProblem::Kind::corrupt:
      lead += QStringLiteral("The history file is damaged. Kestrow leaves it as it is.");
      break;
    case HistoryProblem::Kind::newerVersion:
      lead += QStringLiteral("The history was written by a newer Kestrow. This one leaves it as it is.");
      break;
    case HistoryProblem::Kind::invalidRecord:
    case HistoryProblem::Kind::unavailable:
      lead += QStringLiteral("The history can't be read right now.");
      break;
  }
  return lead + QStringLiteral("\nThe timer works as always.\n\n") + QString::fromStdString(problem.message);
}

HistoryPage::HistoryPage(QWidget* parent)
    : QWidget(parent), _appBar(new platform::AppBar(QStringLiteral("History"), this)) {
  setObjectName("historyPage");
  const auto& theme = platform::Theme::current();
  const QColor variant = platform::toQColor(theme.colours.onSurfaceVariant);

  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);
  _appBar->setObjectName("historyAppBar");
  auto* exportButton =
      new platform::OutlinedButton(QStringLiteral("Export CSV..."), QStringLiteral("download"));
  exportButton->setObjectName("exportButton");
  _exportButton = exportButton;
  _appBar->addTrailingWidget(exportButton);
  page->addWidget(_appBar);
  auto* body = new QWidget(this);
  body->setObjectName("historyBody");
  page->addWidget(body, 1);
  _body = new QStackedLayout(body);

  _loading = new QWidget(body);
  _loading->setObjectName("historyLoading");
  auto* loadingLayout = new QVBoxLayout(_loading);
  auto* indicator = new platform::CircularProgressIndicator(_loading);
  indicator->setAccessibleName(QStringLiteral("Loading history"));
  loadingLayout->addWidget(indicator, 0, Qt::AlignCenter);
  _body->addWidget(_loading);

  // The problem as plain text: it may quote a path or SQLite's own words, none of it markup.
  _problemText = label(body, theme.text.bodyLarge, "historyProblem");
  _problemText->setAlignment(Qt::AlignCenter);
  _problemText->setContentsMargins(pageMargin, pageMargin, pageMargin, pageMargin);
  _body->addWidget(_problemText);

  _scroll = new QScrollArea(body);
  _scroll->setObjectName("historyScroll");
  _scroll->setWidgetResizable(true);
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _scroll->setFocusPolicy(Qt::NoFocus);
  platform::applyScrollBarStyle(_scroll);
  _scroll->viewport()->setAutoFillBackground(false);
  auto* scrolled = new QWidget;
  auto* centring = new QHBoxLayout(scrolled);
  centring->setContentsMargins(pageMargin, contentTop, pageMargin, pageMargin);
  _column = new QWidget(scrolled);
  _column->setObjectName("historyColumn");
  _column->setMaximumWidth(maximumContentWidth);
  centring->addStretch(1);
  centring->addWidget(_column, 100);
  centring->addStretch(1);
  auto* column = new QVBoxLayout(_column);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(gap);

  // The history reads but cannot keep new phases: said above everything else.
  auto* notice = new platform::Card(_column);
  _notice = notice;
  notice->setObjectName("historyNotice");
  notice->setColour(platform::toQColor(theme.colours.errorContainer));
  auto* noticeItems = new QVBoxLayout(notice);
  noticeItems->setContentsMargins(20, 12, 20, 12);
  _noticeText =
      label(notice, theme.text.bodyMedium.withColour(platform::toQColor(theme.colours.onErrorContainer)),
            "historyNoticeText");
  noticeItems->addWidget(_noticeText);
  column->addWidget(notice);

  // Nothing in the last two weeks: what the page is for, and how to fill it.
  _emptyState = new QWidget(_column);
  _emptyState->setObjectName("historyEmpty");
  auto* empty = new QVBoxLayout(_emptyState);
  empty->setContentsMargins(0, 48, 0, 48);
  empty->setSpacing(12);
  auto* emptyIcon = new platform::IconButton(QStringLiteral("insights"), QString(), _emptyState);
  emptyIcon->setFocusPolicy(Qt::NoFocus);
  emptyIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
  emptyIcon->setIconColour(platform::toQColor(theme.colours.primary));
  empty->addWidget(emptyIcon, 0, Qt::AlignHCenter);
  auto* emptyTitle =
      label(_emptyState, theme.text.headlineSmall, "emptyTitle", QStringLiteral("No focus time yet"));
  emptyTitle->setAlignment(Qt::AlignCenter);
  empty->addWidget(emptyTitle);
  auto* emptyText = label(_emptyState, theme.text.bodyLarge.withColour(variant), "emptyText",
                          QStringLiteral("Nothing in the last 14 days. Start a session on the home page,\n"
                                         "and every phase you finish shows up here with your daily totals."));
  emptyText->setAlignment(Qt::AlignCenter);
  empty->addWidget(emptyText);
  column->addWidget(_emptyState);

  _figures = new QWidget(_column);
  _figures->setObjectName("historyFigures");
  auto* figures = new QHBoxLayout(_figures);
  figures->setContentsMargins(0, 0, 0, 0);
  figures->setSpacing(gap);
  figures->addWidget(figureCard(QStringLiteral("Today"), "todayCard", _todayValue, _todayDetail), 1);
  figures->addWidget(figureCard(QStringLiteral("This week"), "weekCard", _weekValue, _weekDetail), 1);
  figures->addWidget(figureCard(QStringLiteral("Streak"), "streakCard", _streakValue, _streakDetail), 1);
  column->addWidget(_figures);

  auto [chartCard, chartItems] =
      titledCard(_column, "chartCard", QStringLiteral("Focus minutes, last 14 days"), 8);
  _chartCard = chartCard;
  _chart = new FocusChart(chartCard);
  _chart->setFixedHeight(FocusChart::preferredHeight);
  chartItems->addWidget(_chart);
  column->addWidget(chartCard);

  auto [sessionsCard, sessionItems] =
      titledCard(_column, "sessionsCard", QStringLiteral("Today's sessions"), 4);
  _sessionsCard = sessionsCard;
  _noSessionsToday = label(sessionsCard, theme.text.bodyMedium.withColour(variant), "noSessionsToday",
                           QStringLiteral("No sessions yet today."));
  sessionItems->addWidget(_noSessionsToday);
  _sessionRows = new QVBoxLayout;
  _sessionRows->setSpacing(0);
  sessionItems->addLayout(_sessionRows);
  column->addWidget(sessionsCard);
  column->addStretch(1);

  _scroll->setWidget(scrolled);
  _scroll->viewport()->installEventFilter(this);
  _body->addWidget(_scroll);
  _body->setCurrentWidget(_loading);

  connect(_exportButton, &QAbstractButton::clicked, this, &HistoryPage::_export);
  _appBar->addBackKeys(this);
  // The undo the message offers, from the keyboard, while it shows.
  auto* undoKey = new QShortcut(QKeySequence::Undo, this);
  connect(undoKey, &QShortcut::activated, this, [this] {
    auto* host = platform::SnackBarHost::of(this);
    auto* action = host->snackBar()->actionButton();
    if (host->isShowing() && action->isVisibleTo(host->snackBar())) action->click();
  });
}

HistoryPage::~HistoryPage() = default;

void HistoryPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  _attach();
}

// Connects the page to its state machine once; the early return keeps a repeated show event from
// doing it again.
void HistoryPage::_attach() {
  // The state machine is found through the frame, which this page is only part of once shown.
  if (_history) return;
  _history = platform::findInScope<HistoryBloc>(this);
  // Subscribed before the request below is added, so the state that request leads to reaches
  // _rebuild.
  _subscription = _history->subscribe([this](const HistoryState&) { _rebuild(); });
  // Draws the state as it stands now, which may be an overview read before this page subscribed.
  _rebuild();
  // What the page shows is read afresh each time it opens: a day may have passed, or a phase ended.
  _history->add(HistoryRequested{});
}

void HistoryPage::_rebuild() {
  const HistoryState& state = _history->state();
  if (const auto* loaded = std::get_if<HistoryLoaded>(&state)) {
    _showOverview(*loaded);
    _body->setCurrentWidget(_scroll);
  } else if (const auto* unavailable = std::get_if<HistoryUnavailable>(&state)) {
    _problemText->setText(problemText(unavailable->problem, unavailable->waiting));
    _body->setCurrentWidget(_problemText);
  } else {
    _body->setCurrentWidget(_loading);
  }
}

void HistoryPage::_showOverview(const HistoryLoaded& loaded) {
  const HistoryOverview& overview = loaded.overview;
  _notice->setVisible(loaded.notice.has_value());
  if (loaded.notice) _noticeText->setText(problemText(*loaded.notice, loaded.waiting));
  bool recent = !overview.todaysPhases.empty() || overview.week.seconds > 0 || overview.streakDays > 0;
  for (const auto& day : overview.lastDays) recent = recent || day.minutes > 0;
  _emptyState->setVisible(!recent);
  _figures->setVisible(recent);
  _chartCard->setVisible(recent);
  _sessionsCard->setVisible(recent);

  _todayValue->setText(focusTime(overview.today.minutes));
  _todayDetail->setText(
      plural(overview.today.completedPhases, "focus phase completed", "focus phases completed"));
  _weekValue->setText(focusTime(overview.week.minutes));
  _weekDetail->setText(
      plural(overview.week.completedPhases, "focus phase completed", "focus phases completed"));
  _streakValue->setText(plural(overview.streakDays, "day", "days"));
  _streakDetail->setText(QStringLiteral("in a row with a completed focus phase"));
  _chart->setDays(overview.lastDays, loaded.today);

  // The focus in a row about to go stays in the card meanwhile, rather than move on to whatever
  // comes next (the window's buttons) as if by Tab; the control built in its place takes it back.
  if (_sessionsCard->isAncestorOf(QApplication::focusWidget())) _sessionsCard->setFocus(Qt::OtherFocusReason);
  while (auto* item = _sessionRows->takeAt(0)) {
    // A row may be rebuilt from a press of one of its own buttons, still inside its click: it goes
    // once that is done, and out of the page at once.
    if (QWidget* row = item->widget()) {
      row->hide();
      row->setParent(nullptr);
      row->deleteLater();
    }
    delete item;
  }
  for (const auto& session : overview.todaysSessions) {
    _sessionRows->addWidget(_sessionRow(session, overview.todaysPhases));
  }
  _noSessionsToday->setVisible(overview.todaysSessions.empty());
  _fitContent();
  if (!_refocus.isEmpty()) {
    // The control pressed was built again: the same one, in its new row, has the focus back.
    const QString key = std::exchange(_refocus, QString());
    for (auto* control : _sessionsCard->findChildren<QAbstractButton*>()) {
      // Built just now, it shows on the next turn of the event loop, and takes the focus then.
      if (control->property("fixKey").toString() == key) {
        control->setFocus(Qt::OtherFocusReason);
        _scroll->ensureWidgetVisible(control);
        break;
      }
    }
  }
}

QWidget* HistoryPage::_sessionRow(const SessionOfDay& session, const std::vector<PhaseRecord>& phases) {
  const auto& theme = platform::Theme::current();
  const PhaseRecord& first = phases[session.first];
  const PhaseRecord& last = phases[session.last];
  auto* row = new QWidget;
  row->setObjectName("sessionRow");
  auto* items = new QVBoxLayout(row);
  items->setContentsMargins(0, 8, 0, 8);
  items->setSpacing(2);
  const QString when = QStringLiteral("%1 – %2").arg(clockTime(first.start, first.startOffsetSeconds),
                                                     clockTime(last.end, last.endOffsetSeconds));
  const std::int64_t phaseCount = session.focusPhases + session.breaks;
  const bool allLeftOut = phaseCount > 0 && session.leftOutPhases >= phaseCount;
  QStringList parts{plural(session.focusPhases, "focus phase", "focus phases")};
  const std::int64_t shortBreaks = session.breaks - std::clamp<std::int64_t>(session.longBreaks, 0, session.breaks);
  if (shortBreaks > 0) parts << plural(shortBreaks, "break", "breaks");
  if (session.longBreaks > 0) parts << plural(session.longBreaks, "long break", "long breaks");
  parts << HistoryPage::focusTime(session.focusMinutes) + QStringLiteral(" of focus");
  if (session.skippedFocusPhases > 0) {
    parts << plural(session.skippedFocusPhases, "focus phase skipped", "focus phases skipped");
  }
  if (session.skippedBreaks > 0) parts << plural(session.skippedBreaks, "break skipped", "breaks skipped");
  if (session.secondsAdded > 0) parts << QStringLiteral("extended by ") + HistoryPage::addedTime(session.secondsAdded);
  if (const QString ended = howItEnded(last.outcome); !ended.isEmpty()) parts << ended;
  if (session.secondsAway > 0) parts << awayTime(session.secondsAway);
  if (allLeftOut) {
    parts << QStringLiteral("left out");
  } else if (session.leftOutPhases > 0) {
    parts << plural(session.leftOutPhases, "phase left out", "phases left out");
  }
  auto* top = new QHBoxLayout;
  top->setContentsMargins(0, 0, 0, 0);
  top->setSpacing(12);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* title = label(row, theme.text.bodyLarge, "sessionTime", when);
  auto* detail =
      label(row, theme.text.bodyMedium.withColour(platform::toQColor(theme.colours.onSurfaceVariant)),
            "sessionDetail", parts.join(QStringLiteral(" · ")));
  texts->addWidget(title);
  texts->addWidget(detail);
  top->addLayout(texts, 1);
  const bool open = _fixing.contains(first.sessionId);
  auto* toggle = fixButton(row, "fixRecordButton", open ? QStringLiteral("Done") : QStringLiteral("Fix the record"),
                           (open ? QStringLiteral("Done fixing the session of ") : QStringLiteral("Fix the record of the session of ")) + when,
                           fixKey("toggle", first.sessionId));
  toggle->setIconName(open ? QStringLiteral("check") : QStringLiteral("edit"));
  top->addWidget(toggle, 0, Qt::AlignVCenter);
  items->addLayout(top);
  connect(toggle, &QAbstractButton::clicked, this, [this, id = first.sessionId, key = toggle->property("fixKey").toString()] {
    if (!_fixing.erase(id)) _fixing.insert(id);
    _refocus = key;
    _rebuild();
  });
  if (open) items->addWidget(_fixPanel(session, phases, row));
  row->setAccessibleName(when + QStringLiteral(": ") + parts.join(QStringLiteral(", ")));
  return row;
}

QWidget* HistoryPage::_fixPanel(const SessionOfDay& session, const std::vector<PhaseRecord>& phases, QWidget* row) {
  const auto& theme = platform::Theme::current();
  const QColor variant = platform::toQColor(theme.colours.onSurfaceVariant);
  auto* panel = new QWidget(row);
  panel->setObjectName("fixPanel");
  auto* lines = new QVBoxLayout(panel);
  lines->setContentsMargins(16, 8, 0, 4);
  lines->setSpacing(6);
  const std::string& sessionId = phases[session.first].sessionId;
  std::vector<PhaseSelection> counted;  // the session's phases that still count
  for (std::size_t index = session.first; index <= session.last && index < phases.size(); ++index) {
    const PhaseRecord& phase = phases[index];
    if (phase.sessionId != sessionId) continue;
    if (!phase.leftOut) counted.push_back({phase.sessionId, phase.start});
    const bool focus = phase.type == SessionPhaseType::focus;
    QStringList marks{QStringLiteral("%1 – %2").arg(clockTime(phase.start, phase.startOffsetSeconds),
                                                    clockTime(phase.end, phase.endOffsetSeconds)),
                      focus ? QStringLiteral("focus ") + focusTime(minutesRun(phase))
                            : (phase.longBreak ? QStringLiteral("long break ") : QStringLiteral("break ")) +
                                  focusTime(minutesRun(phase))};
    if (phase.secondsAway > 0) marks << awayTime(phase.secondsAway);
    // What it keeps, whether or not it is left out as well.
    if (phase.secondsTrimmed > 0) {
      marks << QStringLiteral("trimmed to ") + focusTime((phase.secondsRun - std::clamp<std::int64_t>(phase.secondsTrimmed, 0, phase.secondsRun)) / 60);
    }
    if (phase.leftOut) marks << QStringLiteral("left out");
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    auto* text = label(panel, theme.text.bodyMedium.withColour(phase.leftOut ? variant : platform::toQColor(theme.colours.onSurface)),
                       "phaseLine", marks.join(QStringLiteral(" · ")));
    text->setAccessibleName(capitalised(phaseName(phase)) + QStringLiteral(": ") + marks.join(QStringLiteral(", ")));
    line->addWidget(text, 1);
    const PhaseSelection one{phase.sessionId, phase.start};
    const QString name = phaseName(phase);
    auto* leave = fixButton(panel, phase.leftOut ? "countAgainButton" : "leaveOutButton",
                            phase.leftOut ? QStringLiteral("Count again") : QStringLiteral("Leave out of totals"),
                            (phase.leftOut ? QStringLiteral("Count %1 again") : QStringLiteral("Leave %1 out of totals")).arg(name),
                            fixKey("leave", phase));
    line->addWidget(leave, 0, Qt::AlignVCenter);
    connect(leave, &QAbstractButton::clicked, this, [this, one, name, leftOut = phase.leftOut, key = leave->property("fixKey").toString()] {
      _fix({HistoryLeftOut{one, !leftOut}},
           leftOut ? capitalised(name) + QStringLiteral(" counts again.")
                   : capitalised(name) + QStringLiteral(" is left out of the totals."),
           {HistoryLeftOut{one, leftOut}}, key);
    });
    auto* trim = fixButton(panel, "trimFocusButton", QStringLiteral("Trim focus…"),
                           QStringLiteral("Trim %1").arg(name), fixKey("trim", phase));
    line->addWidget(trim, 0, Qt::AlignVCenter);
    if (focus) {
      // Under a minute there are no minutes to choose among: leaving it out is the fix for it.
      trim->setEnabled(!phase.leftOut && phase.secondsRun >= 60);
      connect(trim, &QAbstractButton::clicked, this, [this, phase] { _trim(phase); });
    } else {
      // A break has no focus to trim: its place stays, empty, so that the actions line up.
      trim->setObjectName("trimPlace");
      trim->setProperty("fixKey", QVariant());
      auto policy = trim->sizePolicy();
      policy.setRetainSizeWhenHidden(true);
      trim->setSizePolicy(policy);
      trim->hide();
    }
    lines->addLayout(line);
  }
  auto* whole = new QHBoxLayout;
  whole->addStretch(1);
  const bool allLeftOut = counted.empty();
  auto* leaveSession = fixButton(panel, allLeftOut ? "countSessionAgainButton" : "leaveSessionOutButton",
                                 allLeftOut ? QStringLiteral("Count session again") : QStringLiteral("Leave session out of totals"),
                                 allLeftOut ? QStringLiteral("Count the whole session again")
                                            : QStringLiteral("Leave the whole session out of totals"),
                                 fixKey("session", sessionId));
  whole->addWidget(leaveSession);
  lines->addLayout(whole);
  connect(leaveSession, &QAbstractButton::clicked, this,
          [this, sessionId, allLeftOut, counted, key = leaveSession->property("fixKey").toString()] {
            const PhaseSelection all{sessionId, std::nullopt};
            std::vector<HistoryEvent> undo;
            if (allLeftOut) {
              undo.push_back(HistoryLeftOut{all, true});
            } else {
              // Put back as it was: the phases left out before stay left out.
              for (const auto& phase : counted) undo.push_back(HistoryLeftOut{phase, false});
            }
            _fix({HistoryLeftOut{all, !allLeftOut}},
                 allLeftOut ? QStringLiteral("The session counts again.")
                            : QStringLiteral("The session is left out of the totals."),
                 std::move(undo), key);
          });
  return panel;
}

void HistoryPage::_trim(const PhaseRecord& phase) {
  const std::int64_t run = minutesRun(phase);
  const std::int64_t now = countedFocusSeconds(phase) / 60;
  const QString name = phaseName(phase);
  const QString key = fixKey("trim", phase);
  TrimFocusDialog::ask(this, capitalised(name), run, now,
                       [this, phase, run, name, key](std::int64_t minutes) {
                         // All its minutes count the phase whole again, its seconds past the last
                         // minute included.
                         const std::int64_t seconds = minutes >= run ? phase.secondsRun : minutes * 60;
                         const std::int64_t before = countedFocusSeconds(phase);
                         if (seconds == before) return;
                         _fix({HistoryFocusTrimmed{phase.sessionId, phase.start, seconds}},
                              seconds == phase.secondsRun
                                  ? capitalised(name) + QStringLiteral(" counts all its %1 again.").arg(focusTime(run))
                                  : capitalised(name) + QStringLiteral(" is trimmed to %1.").arg(focusTime(minutes)),
                              {HistoryFocusTrimmed{phase.sessionId, phase.start, before}}, key);
                       });
}

void HistoryPage::_fix(std::vector<HistoryEvent> fix, const QString& done, std::vector<HistoryEvent> undo,
                       const QString& focusKey) {
  if (!_history || fix.empty()) return;
  if (!_fixWatch) {
    // Fixes are only asked for here, so every outcome heard is one of this page's, in order.
    _fixWatch = _history->watchFixes([this](const std::optional<HistoryProblem>& problem) {
      if (_answers.empty()) return;
      const auto answer = std::move(_answers.front());
      _answers.pop_front();
      if (problem) {
        if (!_fixMessage.isEmpty()) platform::SnackBarHost::of(this)->withdraw(std::exchange(_fixMessage, QString()));
        platform::showSnackBar(
            this, QStringLiteral("Couldn't fix the record: %1").arg(QString::fromStdString(problem->message)), 8s);
        return;
      }
      if (!answer) return;
      // The last fix's message goes at once rather than hold this one back: only the latest
      // fix's undo is offered.
      auto* host = platform::SnackBarHost::of(this);
      if (!_fixMessage.isEmpty()) host->withdraw(_fixMessage);
      _fixMessage = answer->done;
      host->showMessage(answer->done, 8s, nullptr,
                             // The message may outlive the page (it shows on the window): the
                             // undo goes to the history itself, and the page, if still there,
                             // hears that it is no fix of its own to announce.
                             {QStringLiteral("Undo"), [page = QPointer<HistoryPage>(this), history = _history,
                                                       undo = answer->undo] {
                                for (const auto& event : undo) {
                                  if (page) page->_answers.emplace_back(std::nullopt);
                                  history->add(event);
                                }
                              }});
    });
  }
  _refocus = focusKey;
  for (std::size_t index = 0; index < fix.size(); ++index) {
    // The last of them says what was done, once all of it is.
    _answers.emplace_back(index + 1 == fix.size() ? std::optional<Answer>(Answer{done, std::move(undo)}) : std::nullopt);
    _history->add(fix[index]);
  }
}

bool HistoryPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _scroll->viewport() && event->type() == QEvent::Resize) _fitContent();
  return QWidget::eventFilter(watched, event);
}

void HistoryPage::_fitContent() {
  // The chart alone gives up height, down to a minimum, so that a short window shows the day's
  // sessions under it without scrolling; it takes its height back as soon as there is room. Room
  // left over beyond that (a maximised window) goes half above the content, which then sits in
  // the middle rather than at the top of an empty page.
  QWidget* content = _scroll->widget();
  if (content == nullptr) return;
  const QMargins margins = content->layout()->contentsMargins();
  const int width = _scroll->viewport()->width();
  const int needed = (content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height()) -
                     (margins.top() - contentTop);
  int spare = _scroll->viewport()->height() - needed;
  if (_chartCard->isVisibleTo(_column)) {
    const int height = std::clamp(_chart->maximumHeight() + spare, minimumChartHeight, FocusChart::preferredHeight);
    spare -= height - _chart->maximumHeight();
    if (height != _chart->maximumHeight()) _chart->setFixedHeight(height);
  }
  const int top = contentTop + std::max(0, spare / 2);
  if (top != margins.top()) content->layout()->setContentsMargins(pageMargin, top, pageMargin, pageMargin);
}

void HistoryPage::_export() {
  if (!_history || _exporting) return;
  const QString folder = platform::startFolder();
  const QString name =
      QStringLiteral("kestrow-history-%1.csv").arg(QDate::currentDate().toString(Qt::ISODate));
  // The program goes on while the desktop's dialog is up: the page may be left and gone by the
  // time the answer comes, and a second press waits for the first.
  const QPointer<HistoryPage> page(this);
  _exporting = true;
  const auto chosen = platform::chooseFileToSave(
      this,
      {QStringLiteral("Export history"), QDir(folder).filePath(name), QStringLiteral("CSV files (*.csv)")});
  if (!page) return;
  _exporting = false;
  if (!chosen) return;
  const auto csv = _history->csvOfEveryPhase();
  if (!csv.ok()) {
    platform::showSnackBar(
        this,
        QStringLiteral("Couldn't export the history: %1").arg(QString::fromStdString(csv.problem().message)),
        8s);
    return;
  }
  // Written whole or not at all: a file the user already had is only replaced by a complete one,
  // and keeps its permissions; a new one gets the user's umask. Never through a symbolic link, nor
  // in a folder that others can write (a link planted there could lead the export anywhere).
  const auto problem = platform::replaceFile(QFile::encodeName(*chosen).toStdString(), csv.value(),
                                             {.mode = 0666, .keepPermissions = true});
  if (problem) {
    platform::showSnackBar(
        this, QStringLiteral("Couldn't write %1: %2").arg(*chosen, QString::fromStdString(problem->why)),
        8s);
    return;
  }
  platform::showSnackBar(
      this, QStringLiteral("History exported to %1.").arg(QDir::toNativeSeparators(*chosen)), 6s);
}

}  // namespace kestrow
