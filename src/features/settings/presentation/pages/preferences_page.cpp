/*
 * Builds the preferences page's controls and keeps them in step with one local record, `_shown`. A
 * control's callback goes through `_change`, which edits a copy of that record, shows it at once
 * and sends it whole to the bloc; `_saved` counts the outcomes back in and, when none is pending,
 * takes `_shown` from the preferences in force again. The constructor only builds the controls and
 * draws default values: `_attach`, run from the show event, finds the bloc, the bell's actions and
 * the desk's signals in the surrounding frame, and until then edits are dropped. `_show` copies
 * `_shown` and the cached desk signals into the controls.
 */
#include "features/settings/presentation/pages/preferences_page.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <chrono>
#include <string>
#include <vector>

#include "core/bells/built_in_bells.h"
#include "features/settings/presentation/bloc/preferences_bloc.h"
#include "features/settings/presentation/widgets/choice_chips.h"
#include "features/settings/presentation/widgets/duration_picker.h"
#include "features/settings/presentation/widgets/settings_toggle_switch.h"
#include "features/settings/presentation/widgets/volume_slider.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/card.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/outlined_button.h"
#include "platform/ui/scope.h"
#include "platform/ui/scroll_bars.h"
#include "platform/ui/snack_bar_host.h"
#include "platform/ui/text_label.h"
#include "platform/ui/theme.h"

namespace kestrow {
namespace {

using namespace std::chrono_literals;

constexpr int rowGap = 6;
// The order here is the order of the length chips. A chip's index is used as an index into this
// array when it is chosen, and `_show` looks the index up again from the stored length, so the
// labels must be built by walking the same array.
constexpr BellLength lengths[] = {BellLength::once, BellLength::fifteenSeconds, BellLength::untilStopped};

// Hands back a card that has no parent yet, so the caller must put it in a layout, which gives it
// an owner. `items` is an output: the constructor passes the same variable for each card, so rows
// added after a call land in the newest card. The heading's object name is made from the card's,
// so "bellCard" gives "bellCardHeading".
platform::Card* makeCard(const char* name, const QString& heading, QVBoxLayout*& items) {
  auto* card = new platform::Card;
  card->setObjectName(name);
  card->setAccessibleName(heading);
  items = new QVBoxLayout(card);
  // A little less padding than the settings' one card, so that two stand side by side in the
  // smallest window.
  items->setContentsMargins(20, 24, 20, 24);
  items->setSpacing(0);
  auto* title = new QLabel(heading, card);
  title->setObjectName(QStringLiteral("%1Heading").arg(QLatin1String(name)));
  DurationPicker::applyTextStyle(title, platform::Theme::current().text.headlineSmall);
  items->addWidget(title);
  items->addSpacing(14);
  return card;
}

// A row box holding a label with `content` below it.
QWidget* labelledRow(const QString& label, QWidget* content, const char* name) {
  // Made without a parent, as the cards are: the layout that the caller adds the row to takes it
  // over.
  auto* row = new QWidget;
  row->setObjectName(name);
  auto* outer = new QVBoxLayout(row);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* box = DurationPicker::makeRowBox(row);
  outer->addWidget(box);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(16, 8, 12, 6);
  column->setSpacing(2);
  auto* title = new platform::TextLabel(label, box);
  title->setObjectName("rowLabel");
  title->setTextStyle(platform::Theme::current().text.bodyLarge);
  column->addWidget(title);
  // The chips passed in were built without a parent, and from here the row's box owns them and
  // deletes them with itself.
  content->setParent(box);
  column->addWidget(content);
  return row;
}

// The labels follow the enumeration and not a position, so reordering `lengths` cannot put a wrong
// text on a chip.
QString lengthLabel(BellLength length) {
  switch (length) {
    case BellLength::once:
      return QStringLiteral("Once");
    case BellLength::fifteenSeconds:
      return QStringLiteral("15 seconds");
    case BellLength::untilStopped:
      return QStringLiteral("Until stopped");
  }
  // Reached only by a value outside the three cases, which gets an empty label.
  return {};
}

}  // namespace

PreferencesPage::PreferencesPage(QWidget* parent)
    : QWidget(parent), _appBar(new platform::AppBar(QStringLiteral("Preferences"), this)) {
  setObjectName("preferencesPage");
  const auto& theme = platform::Theme::current();
  // Gives the controls their first values. They last until `_show` at the end of the constructor
  // writes `_shown` into the same controls.
  const Preferences defaults;

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  _appBar->setObjectName("preferencesAppBar");
  column->addWidget(_appBar);

  auto* scroll = new QScrollArea(this);
  scroll->setObjectName("preferencesScroll");
  // The body follows the width of the view, so with the horizontal bar off the cards are laid out
  // again in a narrower window.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  platform::applyScrollBarStyle(scroll);
  scroll->viewport()->setAutoFillBackground(false);
  // The keyboard goes from the back control straight to the controls.
  scroll->setFocusPolicy(Qt::NoFocus);
  column->addWidget(scroll, 1);

  auto* body = new QWidget;
  body->setObjectName("preferencesBody");
  body->setAutoFillBackground(false);
  // The content takes the width first, up to 1000 - 2 * 16 = 968, which together with both margins
  // makes `maximumWidth`. The stretches on either side are there for whatever a wider window
  // leaves over, and keep the content in the middle.
  auto* centring = new QHBoxLayout(body);
  centring->setContentsMargins(margin, margin, margin, margin);
  centring->addStretch(0);
  auto* content = new QWidget(body);
  content->setObjectName("preferencesContent");
  content->setMaximumWidth(maximumWidth - 2 * margin);
  centring->addWidget(content, 1);
  centring->addStretch(0);
  auto* stack = new QVBoxLayout(content);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(12);

  // What was wrong with the stored entry: plain text, since it quotes what was stored.
  auto* problems = new platform::TextLabel(content);
  // The member is a plain `QLabel`, while `setTextStyle` is called on the concrete `TextLabel`, so
  // a local pointer to the same label is kept for it. The other labels that are members are set up
  // in the same way.
  _problems = problems;
  _problems->setObjectName("preferencesProblems");
  _problems->setWordWrap(true);
  problems->setTextStyle(theme.text.bodyMedium.withColour(theme.colours.error));
  _problems->hide();
  stack->addWidget(_problems);

  _cards = new QWidget(content);
  _cards->setObjectName("preferencesCards");
  auto* side = new QHBoxLayout(_cards);
  side->setContentsMargins(0, 0, 0, 0);
  side->setSpacing(margin);
  stack->addWidget(_cards);
  _awayCards = new QWidget(content);
  _awayCards->setObjectName("awayCards");
  auto* awaySide = new QHBoxLayout(_awayCards);
  awaySide->setContentsMargins(0, 0, 0, 0);
  awaySide->setSpacing(margin);
  // Goes with `setChosen(0)` on the section chips below. `_showSection` does not run during
  // construction, so these two calls must agree on which part shows first.
  _awayCards->hide();
  stack->addWidget(_awayCards);
  stack->addStretch(1);

  // Which part of the preferences shows, in the title bar, where it takes no room from the cards.
  auto* sectionsHolder = new QWidget;
  auto* sectionsGap = new QHBoxLayout(sectionsHolder);
  sectionsGap->setContentsMargins(0, 0, 8, 0);
  // The chip's index is the section number that `_showSection` expects: 0 for `_cards`, 1 for
  // `_awayCards`.
  _sections = new ChoiceChips({QStringLiteral("Sessions and bell"), QStringLiteral("Away and notifications")},
                              [this](int section) { _showSection(section); }, 2, sectionsHolder);
  _sections->setObjectName("preferencesSections");
  for (int at = 0; at < 2; ++at) _sections->chip(at)->setAccessibleDescription(QStringLiteral("Preferences shown"));
  _sections->setChosen(0);
  sectionsGap->addWidget(_sections);
  _appBar->addTrailingWidget(sectionsHolder);

  // The session's shape.
  QVBoxLayout* items = nullptr;
  auto* sessions = makeCard("sessionsCard", QStringLiteral("Sessions"), items);
  side->addWidget(sessions, 1, Qt::AlignTop);
  // The pattern of the controls below: the outer callback receives the new value, and the inner
  // one writes it into a single field of the record `_change` hands it. The controls never write
  // to `_shown` themselves, so comparing, redrawing and saving stay in one place.
  _longBreaksSwitch = new SettingsToggleSwitch(
      QStringLiteral("Long breaks"), QStringLiteral("Every few focus phases, take a longer break."),
      defaults.session.longBreaks.enabled,
      [this](bool on) { _change([on](Preferences& p) { p.session.longBreaks.enabled = on; }); }, sessions);
  _longBreaksSwitch->setObjectName("longBreaksSwitch");
  items->addWidget(_longBreaksSwitch);
  items->addSpacing(rowGap);
  _everyPicker = new DurationPicker(
      QStringLiteral("Focus phases per long break"), defaults.session.longBreaks.every,
      LongBreaks::fewestEvery, LongBreaks::mostEvery,
      [this](std::int64_t every) {
        _change([every](Preferences& p) { p.session.longBreaks.every = every; });
      },
      sessions);
  _everyPicker->setObjectName("longBreakEveryPicker");
  // This picker counts focus phases, so its value is written as a bare number.
  _everyPicker->setValueText([](std::int64_t every) { return QString::number(every); },
                             LongBreaks::mostEvery);
  items->addWidget(_everyPicker);
  items->addSpacing(rowGap);
  _lengthPicker = new DurationPicker(
      QStringLiteral("Long break length"), defaults.session.longBreaks.minutes, LongBreaks::shortestMinutes,
      LongBreaks::longestMinutes,
      [this](std::int64_t minutes) {
        _change([minutes](Preferences& p) { p.session.longBreaks.minutes = minutes; });
      },
      sessions);
  _lengthPicker->setObjectName("longBreakLengthPicker");
  items->addWidget(_lengthPicker);
  items->addSpacing(rowGap);
  _startMyselfSwitch = new SettingsToggleSwitch(
      QStringLiteral("Start each phase myself"),
      QStringLiteral("When a phase ends, the next one waits until you start it."),
      defaults.session.startPhasesMyself,
      [this](bool on) { _change([on](Preferences& p) { p.session.startPhasesMyself = on; }); }, sessions);
  _startMyselfSwitch->setObjectName("startPhasesMyselfSwitch");
  items->addWidget(_startMyselfSwitch);
  items->addSpacing(rowGap);
  // In half-hour steps: the picker counts the steps and shows their time of day.
  constexpr std::int64_t step = HistoryPreference::dayStartStepMinutes;
  // The picker's values are steps, so the default and the upper bound are divided by `step` here
  // and the chosen value is multiplied by it again before it is stored. `step` is a compile-time
  // constant, which lets the callbacks use it without capturing it, long after the constructor has
  // returned.
  _dayStartPicker = new DurationPicker(
      QStringLiteral("History's day starts at"), defaults.history.dayStartsAtMinutes / step, 0,
      HistoryPreference::latestDayStartMinutes / step,
      [this](std::int64_t steps) {
        _change([steps](Preferences& p) { p.history.dayStartsAtMinutes = steps * step; });
      },
      sessions);
  _dayStartPicker->setObjectName("dayStartPicker");
  _dayStartPicker->setValueText(
      [](std::int64_t steps) {
        // Hours and minutes are each padded to two digits. With half-hour steps, 9 steps are 270
        // minutes: 270 / 60 = 4 and 270 % 60 = 30, shown as "04:30".
        return QStringLiteral("%1:%2").arg(steps * step / 60, 2, 10, QLatin1Char('0')).arg(steps * step % 60, 2, 10,
                                                                                         QLatin1Char('0'));
      },
      HistoryPreference::latestDayStartMinutes / step);
  _dayStartPicker->setToolTip(QStringLiteral("Focus before this time counts for the day before."));
  items->addWidget(_dayStartPicker);
  items->addStretch(1);

  // The bell.
  auto* bell = makeCard("bellCard", QStringLiteral("Bell"), items);
  side->addWidget(bell, 1, Qt::AlignTop);
  QStringList bellLabels;
  const auto& bells = builtInBells();
  // The labels are in the order of `bells`, which makes a chip's index an index into that list,
  // both in the callback below and in `_show`.
  for (const auto& choice : bells) bellLabels << choice.name;
  _bellChips = new ChoiceChips(
      bellLabels,
      [this, bells](int index) {
        // Choosing one of Kestrow's bells is also the way back from a file of one's own.
        _change([&](Preferences& p) {
          p.bell.builtIn = bells[static_cast<std::size_t>(index)].id;
          // A file takes precedence over the built-in bell in `_show`, so without this line the
          // chosen chip would not light up. It also makes pressing the chip of the bell already
          // stored in `builtIn` a real change while a file is set.
          p.bell.file.clear();
        });
      },
      // Two to a row: the bells' names are longer than the lengths', and the card is half the page.
      2);
  _bellChips->setObjectName("builtInBellChips");
  // A screen reader meets each chip alone: its description says what it is a choice of.
  for (int at = 0; at < bellLabels.size(); ++at)
    _bellChips->chip(at)->setAccessibleDescription(QStringLiteral("Bell"));
  items->addWidget(labelledRow(QStringLiteral("Kestrow's bells"), _bellChips, "builtInBellRow"));
  items->addSpacing(rowGap);

  auto* fileRow = new QWidget(bell);
  fileRow->setObjectName("bellFileRow");
  {
    auto* outer = new QVBoxLayout(fileRow);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* box = DurationPicker::makeRowBox(fileRow);
    outer->addWidget(box);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(16, 8, 12, 8);
    row->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new platform::TextLabel(QStringLiteral("Your own sound"), box);
    title->setObjectName("rowLabel");
    title->setTextStyle(theme.text.bodyLarge);
    texts->addWidget(title);
    auto* fileName = new platform::TextLabel(box);
    _fileName = fileName;
    _fileName->setObjectName("bellFileName");
    // A file may have any name, and one that looks like markup must be shown letter by letter.
    _fileName->setTextFormat(Qt::PlainText);
    // A long name is cut at the row's end rather than widening it; the whole path is its tooltip.
    _fileName->setWordWrap(true);
    // Ignoring the width hint keeps the length of the name out of the layout's sums, so the label
    // takes only the room the button leaves.
    _fileName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    fileName->setTextStyle(theme.text.bodyMedium);
    texts->addWidget(_fileName);
    row->addLayout(texts, 1);
    _chooseFileButton =
        new platform::OutlinedButton(QStringLiteral("Choose file\u2026"), QStringLiteral("folder_open"), box);
    _chooseFileButton->setObjectName("chooseBellFileButton");
    row->addWidget(_chooseFileButton, 0, Qt::AlignVCenter);
    connect(_chooseFileButton, &QAbstractButton::clicked, this, &PreferencesPage::_chooseFile);
  }
  items->addWidget(fileRow);
  items->addSpacing(rowGap);

  _volume = new VolumeSlider(
      QStringLiteral("Volume"), defaults.bell.volumePercent,
      [this](std::int64_t percent) {
        _change([percent](Preferences& p) { p.bell.volumePercent = percent; });
      },
      bell);
  _volume->setObjectName("bellVolume");
  items->addWidget(_volume);
  items->addSpacing(rowGap);

  QStringList lengthLabels;
  for (const BellLength length : lengths) lengthLabels << lengthLabel(length);
  // The callback uses the chip's index directly in `lengths`, which has static storage and so
  // needs no capture.
  _lengthChips = new ChoiceChips(
      lengthLabels,
      [this](int index) { _change([index](Preferences& p) { p.bell.length = lengths[index]; }); }, 3);
  _lengthChips->setObjectName("bellLengthChips");
  for (int at = 0; at < lengthLabels.size(); ++at) {
    _lengthChips->chip(at)->setAccessibleDescription(QStringLiteral("How long the bell rings"));
  }
  items->addWidget(labelledRow(QStringLiteral("Rings"), _lengthChips, "bellLengthRow"));

  _tryButton =
      new platform::OutlinedButton(QStringLiteral("Try the bell"), QStringLiteral("play_arrow"), bell);
  _tryButton->setObjectName("tryBellButton");
  items->addWidget(_tryButton, 0, Qt::AlignRight);
  // Rings what the page shows, `_shown.bell`, so a volume or bell just chosen is heard even while
  // its save is still under way.
  connect(_tryButton, &QAbstractButton::clicked, this, [this] {
    if (!_actions || !_actions->tryBell) return;
    // A bell that cannot sound says why, as a file refused on choosing does.
    _actions->tryBell(_shown.bell, [page = QPointer<PreferencesPage>(this)](const QString& why) {
      // The reason may arrive after the page has been deleted. The guarded pointer is null by
      // then, and the message is dropped.
      if (page) platform::showSnackBar(page, why, 8s);
    });
  });
  items->addStretch(1);

  // Time away from the desk.
  auto* away = makeCard("awayCard", QStringLiteral("Away"), items);
  awaySide->addWidget(away, 1, Qt::AlignTop);
  _pauseWhenAwaySwitch = new SettingsToggleSwitch(
      QStringLiteral("Pause focus when I'm away"),
      QStringLiteral("Time away never counts as focus."),
      defaults.away.pauseFocus, [this](bool on) { _change([on](Preferences& p) { p.away.pauseFocus = on; }); },
      away);
  _pauseWhenAwaySwitch->setObjectName("pauseWhenAwaySwitch");
  items->addWidget(_pauseWhenAwaySwitch);
  items->addSpacing(rowGap);
  _awayMinutesPicker = new DurationPicker(
      QStringLiteral("After no input for"), defaults.away.minutes, AwayPreference::fewestMinutes,
      AwayPreference::mostMinutes,
      [this](std::int64_t minutes) { _change([minutes](Preferences& p) { p.away.minutes = minutes; }); }, away);
  _awayMinutesPicker->setObjectName("awayMinutesPicker");
  items->addWidget(_awayMinutesPicker);
  items->addSpacing(rowGap);
  auto* deskSignalsLine = new platform::TextLabel(away);
  _deskSignalsLine = deskSignalsLine;
  _deskSignalsLine->setObjectName("deskSignalsLine");
  _deskSignalsLine->setWordWrap(true);
  // The line quotes the name of the idle signal's source as it was received, so it is taken
  // literally. The line on the notifications card below quotes a name in the same way.
  _deskSignalsLine->setTextFormat(Qt::PlainText);
  _deskSignalsLine->setContentsMargins(16, 4, 12, 0);
  deskSignalsLine->setTextStyle(theme.text.bodyMedium);
  items->addWidget(_deskSignalsLine);
  items->addStretch(1);

  // Other programs' notifications during focus.
  auto* quiet = makeCard("doNotDisturbCard", QStringLiteral("Notifications"), items);
  awaySide->addWidget(quiet, 1, Qt::AlignTop);
  _doNotDisturbSwitch = new SettingsToggleSwitch(
      QStringLiteral("Do not disturb while I focus"),
      QStringLiteral("Other programs' notifications wait."),
      defaults.doNotDisturb.whileFocusing,
      [this](bool on) { _change([on](Preferences& p) { p.doNotDisturb.whileFocusing = on; }); }, quiet);
  _doNotDisturbSwitch->setObjectName("doNotDisturbSwitch");
  items->addWidget(_doNotDisturbSwitch);
  items->addSpacing(rowGap);
  auto* doNotDisturbLine = new platform::TextLabel(quiet);
  _doNotDisturbLine = doNotDisturbLine;
  _doNotDisturbLine->setObjectName("doNotDisturbLine");
  _doNotDisturbLine->setWordWrap(true);
  _doNotDisturbLine->setTextFormat(Qt::PlainText);
  _doNotDisturbLine->setContentsMargins(16, 4, 12, 0);
  doNotDisturbLine->setTextStyle(theme.text.bodyMedium);
  items->addWidget(_doNotDisturbLine);
  items->addStretch(1);

  _appBar->addBackKeys(this);
  // The scroll area becomes the owner of the body, which had no parent until now.
  scroll->setWidget(body);
  // Must stay last, since it writes to the controls of all four cards. It also brings their
  // enabled states into line before the page is first shown.
  _show();
}

PreferencesPage::~PreferencesPage() = default;

// The text `_show` puts in the file row when no file is set names the same formats, so the two
// need changing together.
QString PreferencesPage::bellFileFilter() {
  return QStringLiteral("Sound files (*.wav *.flac *.ogg *.oga *.mp3)");
}

namespace {

// "a", "a or b", "a, b or c".
QString anyOf(const QStringList& names) {
  // No names give an empty text, and a single name is returned as it is, without "or".
  if (names.size() < 2) return names.join(QString());
  // For a, b and c, the first two are joined to "a, b" and the last follows after " or ", giving
  // "a, b or c".
  return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" or ") + names.back();
}

QString capitalised(QString text) {
  if (!text.isEmpty()) text[0] = text[0].toUpper();
  return text;
}

}  // namespace

// Sorts the three signals by their three possible answers: true is working, false is missing, and
// no value is not known yet. Each signal lands in exactly one list, so the line is never empty.
// Idle true from "XSync", lock false and sleep unset give "Here: idle (XSync); this desktop tells
// Kestrow nothing of the screen lock; nothing known yet of sleep".
QString PreferencesPage::deskSignalsLine(const DeskSignals& desk) {
  QStringList working;
  QStringList missing;
  QStringList unknown;
  // Takes two wordings because a working signal stands in a bare list ("screen lock"), while the
  // other two lists continue a sentence ("nothing of the screen lock").
  const auto sort = [&](const std::optional<bool>& found, const QString& shownAs, const QString& name) {
    if (!found) {
      unknown << name;
    } else if (*found) {
      working << shownAs;
    } else {
      missing << name;
    }
  };
  const QString idleFrom = QString::fromStdString(desk.idleFrom);
  sort(desk.idle, idleFrom.isEmpty() ? QStringLiteral("idle") : QStringLiteral("idle (%1)").arg(idleFrom),
       QStringLiteral("idle time"));
  sort(desk.lock, QStringLiteral("screen lock"), QStringLiteral("the screen lock"));
  sort(desk.sleep, QStringLiteral("sleep"), QStringLiteral("sleep"));
  QStringList parts;
  if (!working.isEmpty()) parts << QStringLiteral("Here: ") + working.join(QStringLiteral(", "));
  if (!missing.isEmpty()) parts << QStringLiteral("this desktop tells Kestrow nothing of ") + anyOf(missing);
  if (!unknown.isEmpty()) parts << QStringLiteral("nothing known yet of ") + anyOf(unknown);
  // The capital is set after joining, because which part comes first depends on the signals. With
  // all three unset the line starts "Nothing known yet of".
  return capitalised(parts.join(QStringLiteral("; ")));
}

QString PreferencesPage::doNotDisturbLine(const DeskSignals& desk) {
  // Asks whether there is an answer at all; the next line asks what it is. The order matters,
  // since an optional without a value must not be dereferenced.
  if (!desk.doNotDisturb) return QStringLiteral("Nothing known yet of how this desktop holds notifications back");
  if (!*desk.doNotDisturb) return QStringLiteral("This desktop offers no way to hold notifications back");
  if (desk.doNotDisturbFrom.empty()) return QStringLiteral("This desktop holds them back when asked");
  return QStringLiteral("Through ") + QString::fromStdString(desk.doNotDisturbFrom);
}

void PreferencesPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  auto* host = platform::SnackBarHost::of(this);
  // Repeated each time the page is shown. The search goes by ownership and not by visibility, so
  // the buttons on the part that is hidden at the moment are included.
  for (const auto* button : findChildren<QAbstractButton*>()) host->keepClearOf(button);
  _attach();
}

// Does its work once, however often the page is shown: a second set of subscriptions would count
// each save's outcome twice in `_saved`.
void PreferencesPage::_attach() {
  // The state machine and the bell's actions are found through the frame, which this page is only
  // part of once shown.
  if (_preferences) return;
  _preferences = platform::findInScope<PreferencesBloc>(this);
  _actions = platform::findInScope<BellActions>(this);
  _tryButton->setEnabled(static_cast<bool>(_actions->tryBell));
  // The one lookup that may come back empty. `_deskSignals` then keeps its initial value, and the
  // desk lines are written from that.
  _desk = platform::findInScopeIfAny<DeskSignalsInForce>(this);
  if (_desk) {
    _deskSignals = _desk->deskSignals();
    _deskWatch = _desk->watchDeskSignals([this] {
      // The signals are kept as a copy, so that `_show` can use them whatever made it run.
      // Redrawing here leaves `_shown` alone, and so does not disturb edits whose saves are
      // pending.
      _deskSignals = _desk->deskSignals();
      _show();
    });
  }
  _subscription = _preferences->subscribe([this](const PreferencesState&) { _rebuild(); });
  _saveWatch =
      _preferences->watchSaves([this](const std::optional<std::string>& problem) { _saved(problem); });
  // Takes up the state the bloc is already in, rather than waiting for the next change to fill the
  // page.
  _rebuild();
}

void PreferencesPage::_rebuild() {
  const PreferencesState& state = _preferences->state();
  const auto* loaded = std::get_if<PreferencesLoaded>(&state);
  // Nothing is changed before the stored preferences are in: a change would be saved over them.
  _cards->setEnabled(loaded != nullptr);
  _awayCards->setEnabled(loaded != nullptr);
  // The list of problems is replaced only by a loaded state; during other states the last text
  // stays as it was.
  if (loaded != nullptr) {
    QStringList lines;
    for (const auto& problem : loaded->problems) lines << QString::fromStdString(problem);
    _problems->setText(lines.join(QLatin1Char('\n')));
    _problems->setVisible(!lines.isEmpty());
  }
  // While saves are pending the page is ahead of the store. If a second switch is turned before
  // the first one's save is done, taking over the preferences in force now would make the second
  // switch jump back. `_saved` catches up once the count is zero.
  if (_savesUnderWay == 0) {
    _shown = _preferences->preferencesInForce();
    _show();
  }
}

// Works on a copy so that the result can be compared with what is shown. Building on `_shown` and
// not on the stored record means a quick second edit includes the first.
void PreferencesPage::_change(const std::function<void(Preferences&)>& edit) {
  // Before `_attach` there is nothing to save to, so the edit is dropped and `_shown` keeps its
  // values.
  if (!_preferences) return;
  Preferences next = _shown;
  edit(next);
  // An edit that alters nothing ends here: no redraw, no save, and no outcome to wait for.
  if (next == _shown) return;
  _shown = next;
  _show();
  // Counted before the record is sent. Should an answer come while `add` is still running,
  // `_rebuild` must already see a pending save, or it would put the old values back, and `_saved`
  // must have something to count down.
  ++_savesUnderWay;
  _preferences->add(PreferencesUpdated{_shown});
}

// Relies on one outcome for each record sent. If one stayed away, the count would not return to
// zero and `_rebuild` would stop taking over new preferences.
void PreferencesPage::_saved(const std::optional<std::string>& problem) {
  // An outcome that arrives when nothing is pending leaves the count at zero; a negative count
  // would fail the tests for zero here and in `_rebuild`.
  if (_savesUnderWay > 0) --_savesUnderWay;
  if (problem) platform::showSnackBar(this, QString::fromStdString(*problem), 8s);
  // After a failure with another save still pending, the failed edit stays on the page, since the
  // later record was built on it and carries it too. With none pending, the page returns to the
  // preferences in force.
  if (_savesUnderWay == 0) {
    // What the store holds now, whichever save finished last.
    _shown = _preferences->preferencesInForce();
    _show();
  }
}

// Writes every control afresh from `_shown` and `_deskSignals`, whichever of them changed, so it
// can be called after any change to either.
void PreferencesPage::_show() {
  const auto& longBreaks = _shown.session.longBreaks;
  _longBreaksSwitch->setValue(longBreaks.enabled);
  _everyPicker->setValue(longBreaks.every);
  _lengthPicker->setValue(longBreaks.minutes);
  // The long break's numbers stay as they are while long breaks are off, for when they come back.
  _everyPicker->setEnabled(longBreaks.enabled);
  _lengthPicker->setEnabled(longBreaks.enabled);
  _startMyselfSwitch->setValue(_shown.session.startPhasesMyself);
  // The division drops a remainder: with 30-minute steps, 100 minutes would show as step 3,
  // "01:30". The stored minutes change only when the user picks another step.
  _dayStartPicker->setValue(_shown.history.dayStartsAtMinutes / HistoryPreference::dayStartStepMinutes);

  const auto& bell = _shown.bell;
  // Stays -1, no chip, when a file is the bell or when the stored id belongs to none of the
  // built-in bells.
  int chosenBell = -1;
  if (bell.file.empty()) {
    const auto& bells = builtInBells();
    for (std::size_t at = 0; at < bells.size(); ++at) {
      if (bells[at].id == bell.builtIn) chosenBell = static_cast<int>(at);
    }
  }
  _bellChips->setChosen(chosenBell);
  const QString file = QString::fromStdString(bell.file);
  // Only the last part of the path is shown, "gong.ogg" for "/sounds/gong.ogg"; with no file the
  // line names the formats instead.
  _fileName->setText(file.isEmpty() ? QStringLiteral("WAV, FLAC, Ogg Vorbis or MP3")
                                    : QFileInfo(file).fileName());
  _fileName->setToolTip(file);
  // Gives a screen reader the whole path on the button itself, and clears it again when the file
  // is gone.
  _chooseFileButton->setAccessibleDescription(file.isEmpty() ? QString() : QStringLiteral("Now: ") + file);
  _volume->setValue(bell.volumePercent);
  // The reverse of the length chips' callback: from the stored length back to its index in
  // `lengths`.
  int chosenLength = -1;
  for (int at = 0; at < static_cast<int>(std::size(lengths)); ++at) {
    if (lengths[at] == bell.length) chosenLength = at;
  }
  _lengthChips->setChosen(chosenLength);

  _pauseWhenAwaySwitch->setValue(_shown.away.pauseFocus);
  _awayMinutesPicker->setValue(_shown.away.minutes);
  // The minutes stay as they are while pausing is off, for when it comes back.
  _awayMinutesPicker->setEnabled(_shown.away.pauseFocus);
  _deskSignalsLine->setText(deskSignalsLine(_deskSignals));
  // Where the desktop offers no way, the option shows off and cannot be turned on; what is stored
  // is kept, for a desktop that offers one.
  const bool noWay = _deskSignals.doNotDisturb == false;
  _doNotDisturbSwitch->setValue(_shown.doNotDisturb.whileFocusing && !noWay);
  _doNotDisturbSwitch->setEnabled(!noWay);
  _doNotDisturbLine->setText(doNotDisturbLine(_deskSignals));
}

// Switches the chips and both rows of cards together. It touches no preference, so it works before
// the stored ones are loaded and while saves are pending.
void PreferencesPage::_showSection(int section) {
  _sections->setChosen(section);
  _cards->setVisible(section == 0);
  _awayCards->setVisible(section == 1);
}

void PreferencesPage::_chooseFile() {
  if (!_preferences || _choosing) return;
  const QString current = QString::fromStdString(_shown.bell.file);
  // Opens the dialog in the folder of the present file, or in the platform's start folder when
  // there is none.
  const QString folder = current.isEmpty() ? platform::startFolder() : QFileInfo(current).absolutePath();
  // The program goes on while the desktop's dialog is up: the page may be left and gone by the
  // time the answer comes, and a second press waits for the first.
  const QPointer<PreferencesPage> page(this);
  _choosing = true;
  const auto chosen =
      platform::chooseFileToOpen(this, {QStringLiteral("Choose a bell"), folder, bellFileFilter()});
  // Has to come before any use of a member, since the page may have been deleted while the dialog
  // was open.
  if (!page) return;
  // Cleared before the test for a cancelled dialog; the other way round, one cancel would block
  // the button for the rest of the page's life.
  _choosing = false;
  if (!chosen) return;
  // A file that will not do is never saved: the previous choice stays, and the reason is said.
  if (_actions && _actions->checkBellFile) {
    // A value here is the reason for refusing the file, and an empty result means it will do.
    if (const auto problem = _actions->checkBellFile(*chosen)) {
      platform::showSnackBar(this, *problem, 8s);
      return;
    }
  }
  // Stored absolute and tidied, so that it does not depend on the working directory and one file
  // has one spelling: "/sounds/old/../gong.ogg" becomes "/sounds/gong.ogg". Choosing the same file
  // again then equals what is stored, and `_change` saves nothing.
  const std::string path = QDir::cleanPath(QFileInfo(*chosen).absoluteFilePath()).toStdString();
  // Applied to `_shown` as it is now, so changes that came in while the dialog was open are kept.
  // `builtIn` is left as it was, and the file takes precedence over it.
  _change([&path](Preferences& p) { p.bell.file = path; });
}

}  // namespace kestrow
