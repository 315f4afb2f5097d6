#include "features/settings/presentation/pages/settings_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

#include "core/navigation/routes.h"
#include "features/settings/presentation/bloc/settings_bloc.h"
#include "features/settings/presentation/widgets/duration_picker.h"
#include "features/settings/presentation/widgets/settings_toggle_switch.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/card.h"
#include "platform/ui/circular_progress_indicator.h"
#include "platform/ui/confirmation_dialog.h"
#include "platform/ui/filled_button.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/navigator.h"
#include "platform/ui/outlined_button.h"
#include "platform/ui/scope.h"
#include "platform/ui/scroll_bars.h"
#include "platform/ui/snack_bar_host.h"
#include "platform/ui/text_label.h"
#include "platform/ui/theme.h"

namespace kestrow {
namespace {

using namespace std::chrono_literals;

// Gaps chosen so the whole card fits the body of the smallest window (880 x 600) without scrolling,
// also with a failed save's message above the form.
constexpr int rowGap = 6;

// Holds the form card centred horizontally, as tall as it is, and at most maximumFormWidth wide
// with the margin included. It asks for the card's own minimum height, so a short window scrolls
// the card instead of squeezing it.
class FormColumn final : public QWidget {
 public:
  explicit FormColumn(QWidget* parent = nullptr) : QWidget(parent) {}

  void setCard(QWidget* card) {
    _card = card;
    card->setParent(this);
    _place();
  }

  QSize minimumSizeHint() const override {
    if (_card == nullptr) return {};
    const QSize card = _card->minimumSizeHint();
    // A wrapped line (a failed save's message) is as tall as the card's width makes it.
    const int cardHeight =
        _card->hasHeightForWidth() ? std::max(card.height(), _card->heightForWidth(_cardWidth(width()))) : card.height();
    return {card.width() + 2 * SettingsPage::formMargin, cardHeight + 2 * SettingsPage::formMargin};
  }
  QSize sizeHint() const override { return minimumSizeHint(); }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    _place();
  }

 private:
  static int _cardWidth(int width) {
    return std::max(0, std::min(width, SettingsPage::maximumFormWidth) - 2 * SettingsPage::formMargin);
  }

  void _place() {
    if (_card == nullptr) return;
    const int slot = std::min(width(), SettingsPage::maximumFormWidth);
    const int left = (width() - slot) / 2 + SettingsPage::formMargin;
    _card->setGeometry(left, SettingsPage::formMargin, _cardWidth(width()),
                       std::max(0, height() - 2 * SettingsPage::formMargin));
  }

  QWidget* _card = nullptr;
};

}  // namespace

SettingsPage::SettingsPage(QWidget* parent)
    : QWidget(parent), _appBar(new platform::AppBar(QStringLiteral("Settings"), this)) {
  setObjectName("settingsPage");
  const auto& theme = platform::Theme::current();

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  _appBar->setObjectName("settingsAppBar");
  column->addWidget(_appBar);
  // Kestrow's preferences are on a page of their own, so that this form keeps its four settings.
  // Held with a gap after it, so that it does not touch "Clear history".
  auto* preferencesHolder = new QWidget;
  auto* preferencesGap = new QHBoxLayout(preferencesHolder);
  preferencesGap->setContentsMargins(0, 0, 8, 0);
  auto* preferencesButton =
      new platform::OutlinedButton(QStringLiteral("Preferences"), QStringLiteral("tune"), preferencesHolder);
  preferencesButton->setObjectName("openPreferencesButton");
  preferencesGap->addWidget(preferencesButton);
  _appBar->addTrailingWidget(preferencesHolder);
  connect(preferencesButton, &QAbstractButton::clicked, this, [this] {
    if (auto* navigator = platform::Navigator::of(this)) navigator->pushNamed(routes::preferences);
  });
  // The history is not one of the settings and not part of the draft: clearing it acts at once,
  // after its own question, from the title bar, so that the form keeps exactly its four settings
  // and "Save changes" has nothing to do with it.
  auto* clearButton = new platform::OutlinedButton(QStringLiteral("Clear history"), QStringLiteral("delete"));
  clearButton->setObjectName("clearHistoryButton");
  clearButton->setContentColour(platform::toQColor(theme.colours.error));
  _appBar->addTrailingWidget(clearButton);
  connect(clearButton, &QAbstractButton::clicked, this, &SettingsPage::_askToClearHistory);
  auto* body = new QWidget(this);
  body->setObjectName("settingsBody");
  column->addWidget(body, 1);
  _body = new QStackedLayout(body);

  // Loading: the indicator in the centre of the body.
  _loading = new QWidget(body);
  _loading->setObjectName("settingsLoading");
  auto* loadingLayout = new QVBoxLayout(_loading);
  auto* indicator = new platform::CircularProgressIndicator(_loading);
  indicator->setObjectName("settingsProgress");
  indicator->setAccessibleName(QStringLiteral("Loading settings"));
  loadingLayout->addWidget(indicator, 0, Qt::AlignCenter);
  _body->addWidget(_loading);

  // Error: the message alone, as plain text: it may quote whatever the stored entry held, and
  // nothing of that may be read as markup.
  auto* errorText = new platform::TextLabel(body);
  _errorText = errorText;
  _errorText->setObjectName("settingsError");
  _errorText->setAlignment(Qt::AlignCenter);
  _errorText->setWordWrap(true);
  _errorText->setContentsMargins(formMargin, formMargin, formMargin, formMargin);
  errorText->setTextStyle(theme.text.bodyLarge);
  _body->addWidget(_errorText);

  // Loaded: the form card.
  _formScroll = new QScrollArea(body);
  _formScroll->setObjectName("settingsFormScroll");
  _formScroll->setWidgetResizable(true);
  _formScroll->setFrameShape(QFrame::NoFrame);
  _formScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  platform::applyScrollBarStyle(_formScroll);
  _formScroll->viewport()->setAutoFillBackground(false);
  // The keyboard goes from the back control straight to the form's controls.
  _formScroll->setFocusPolicy(Qt::NoFocus);
  auto* formColumn = new FormColumn;
  formColumn->setAutoFillBackground(false);
  auto* card = new platform::Card;
  card->setObjectName("settingsForm");
  card->setAccessibleName(QStringLiteral("Session setup"));
  auto* items = new QVBoxLayout(card);
  items->setContentsMargins(24, 24, 24, 24);
  items->setSpacing(0);

  // A failed save: its message above the form, which stays with the user's draft for a retry.
  auto* formError = new platform::TextLabel(card);
  _formError = formError;
  _formError->setObjectName("settingsFormError");
  _formError->setWordWrap(true);
  _formError->setContentsMargins(0, 0, 0, 8);
  formError->setTextStyle(theme.text.bodyMedium.withColour(theme.colours.error));
  _formError->hide();
  items->addWidget(_formError);

  auto* heading = new QLabel(QStringLiteral("Session setup"), card);
  heading->setObjectName("settingsHeading");
  DurationPicker::applyTextStyle(heading, theme.text.headlineSmall);
  items->addWidget(heading);
  items->addSpacing(8);
  auto* description =
      new platform::TextLabel(QStringLiteral("Configure your focus and break durations.\n"
                                             "The timer chunks your total target time using these values."),
                              card);
  description->setObjectName("settingsDescription");
  description->setTextStyle(theme.text.bodyMedium);
  items->addWidget(description);
  items->addSpacing(14);

  _focusPicker = new DurationPicker(QStringLiteral("Focus duration"), AppSettings().focusDurationMinutes(),
                                    minFocusMinutes, maxFocusMinutes,
                                    [this](std::int64_t minutes) { _edit({.focusDurationMinutes = minutes}); }, card);
  _focusPicker->setObjectName("focusDurationPicker");
  items->addWidget(_focusPicker);
  items->addSpacing(rowGap);
  _breakPicker = new DurationPicker(QStringLiteral("Break duration"), AppSettings().breakDurationMinutes(),
                                    minBreakMinutes, maxBreakMinutes,
                                    [this](std::int64_t minutes) { _edit({.breakDurationMinutes = minutes}); }, card);
  _breakPicker->setObjectName("breakDurationPicker");
  items->addWidget(_breakPicker);
  items->addSpacing(rowGap);
  _soundSwitch = new SettingsToggleSwitch(QStringLiteral("Enable sound"),
                                          QStringLiteral("Play a subtle chime when phases switch."),
                                          AppSettings().soundEnabled(),
                                          [this](bool enabled) { _edit({.soundEnabled = enabled}); }, card);
  _soundSwitch->setObjectName("soundSwitch");
  items->addWidget(_soundSwitch);
  items->addSpacing(rowGap);
  _notificationsSwitch = new SettingsToggleSwitch(
      QStringLiteral("Enable notifications"), QStringLiteral("Show desktop notifications on phase transitions."),
      AppSettings().notificationsEnabled(), [this](bool enabled) { _edit({.notificationsEnabled = enabled}); }, card);
  _notificationsSwitch->setObjectName("notificationsSwitch");
  items->addWidget(_notificationsSwitch);
  items->addStretch(1);
  items->addSpacing(12);

  _saveButton = new platform::FilledButton(QStringLiteral("Save changes"), QString(), card);
  _saveButton->setObjectName("saveButton");
  items->addWidget(_saveButton, 0, Qt::AlignRight);
  connect(_saveButton, &QAbstractButton::clicked, this, &SettingsPage::_saveSettings);

  _appBar->addBackKeys(this);

  formColumn->setCard(card);
  _formScroll->setWidget(formColumn);
  _body->addWidget(_formScroll);
  _body->setCurrentWidget(_loading);
}

SettingsPage::~SettingsPage() = default;

QString SettingsPage::savedConfirmation() { return QStringLiteral("Settings saved."); }

void SettingsPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // No message raised while the page shows covers any of its buttons: "Settings saved.",
  // "History cleared." and whatever else comes, however many lines it takes (a tall one kept
  // above "Save changes" would reach the switches). The host is the frame's, found once the page
  // is in it.
  auto* host = platform::SnackBarHost::of(this);
  for (const auto* button : findChildren<QAbstractButton*>()) host->keepClearOf(button);
  _attach();
}

void SettingsPage::_attach() {
  // The state machine is found through the frame, which this page is only part of once shown.
  if (_settings) return;
  _settings = platform::findInScope<SettingsBloc>(this);
  _subscription = _settings->subscribe([this](const SettingsState&) { _rebuild(); });
  // The confirmation goes with any failed save, even one whose error is already on screen.
  _saveWatch = _settings->watchSaves([this](bool saved) {
    if (!saved) _withdrawConfirmation();
  });
  _rebuild();
}

void SettingsPage::_rebuild() {
  const SettingsState& state = _settings->state();
  if (const auto* error = std::get_if<SettingsError>(&state)) {
    const QString message = QString::fromStdString(error->message);
    _withdrawConfirmation();
    if (const auto& inForce = _settings->settingsInForce()) {
      // A save failed: the settings in force still hold, so the form stays for another try.
      _syncDraftIfNeeded(*inForce);
      _showDraft();
      _formError->setText(message);
      _formError->show();
      _body->setCurrentWidget(_formScroll);
    } else {
      // Nothing could be loaded: there is no form to come back to.
      _errorText->setText(message);
      _body->setCurrentWidget(_errorText);
    }
  } else if (const auto* loaded = std::get_if<SettingsLoaded>(&state); loaded && loaded->settings) {
    _syncDraftIfNeeded(*loaded->settings);
    _showDraft();
    _formError->hide();
    _body->setCurrentWidget(_formScroll);
  } else {
    _body->setCurrentWidget(_loading);
  }
}

void SettingsPage::_syncDraftIfNeeded(const AppSettings& settings) {
  if (_hasSyncedDraft) return;
  // A plain record of the loaded values: the draft is the user's, not the stored form.
  _draft = settings.copyWith({});
  _hasSyncedDraft = true;
}

void SettingsPage::_edit(const AppSettings::Changes& changes) {
  if (!_draft) return;
  _draft = _draft->copyWith(changes);
  _showDraft();
}

void SettingsPage::_showDraft() {
  if (!_draft) return;
  _focusPicker->setValue(_draft->focusDurationMinutes());
  _breakPicker->setValue(_draft->breakDurationMinutes());
  _soundSwitch->setValue(_draft->soundEnabled());
  _notificationsSwitch->setValue(_draft->notificationsEnabled());
}

void SettingsPage::_saveSettings() {
  if (!_draft || !_settings) return;
  // Sent without waiting: the outcome arrives as the next settings state, and a failure replaces
  // the form by its message.
  _settings->add(SettingsUpdated{*_draft});
  // Each press has its own confirmation, in turn, and none of them hides the button.
  platform::showSnackBar(this, savedConfirmation(), 4s, _saveButton);
  _confirmedSave = true;
}

QString SettingsPage::historyClearedConfirmation() { return QStringLiteral("History cleared."); }

void SettingsPage::_askToClearHistory() {
  platform::ConfirmationDialog::ask(
      this,
      {.title = QStringLiteral("Clear history?"),
       .body = QStringLiteral(
           "Every focus and break phase Kestrow has recorded is deleted, with the totals and the "
           "streak made from them. This can't be undone. Your settings and a running session "
           "stay as they are."),
       .confirm = QStringLiteral("Clear history")},
      [this] { _clearHistory(); });
}

void SettingsPage::_clearHistory() {
  if (!_historyClearing.watch || !_historyClearing.clear) return;
  // Clears are only asked for here, so every outcome heard is one of this page's.
  if (!_clearWatch) {
    _clearWatch = _historyClearing.watch([this](const std::optional<std::string>& problem) {
      if (problem) {
        platform::showSnackBar(
            this, QStringLiteral("Couldn't clear the history: %1").arg(QString::fromStdString(*problem)), 8s);
      } else {
        platform::showSnackBar(this, historyClearedConfirmation(), 4s);
      }
    });
  }
  _historyClearing.clear();
}

void SettingsPage::_withdrawConfirmation() {
  // The confirmation goes up before the outcome is known. When the save fails it must not stay
  // on screen claiming success beside the error.
  if (!_confirmedSave) return;
  _confirmedSave = false;
  platform::SnackBarHost::of(this)->withdraw(savedConfirmation());
}

}  // namespace kestrow
