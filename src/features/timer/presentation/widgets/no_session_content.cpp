#include "features/timer/presentation/widgets/no_session_content.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <exception>
#include <optional>
#include <string>

#include "features/timer/domain/usecases/calculate_chunks_usecase.h"
#include "platform/ui/card.h"
#include "platform/ui/checkbox.h"
#include "platform/ui/filled_button.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/numeric_field.h"
#include "platform/ui/text_label.h"
#include "platform/ui/theme.h"

namespace kestrow {
namespace {

// The same value as CircularProgressTimer::focusColour. Neither is derived from the other, so both
// must be edited to keep the setup panel and the ring alike.
constexpr QRgb focusBlue = 0xFF53B5EA;

// Works on a copy of the widget's palette, so the roles not set here keep their colours.
void setTextColour(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, colour);
  palette.setColor(QPalette::Text, colour);
  widget->setPalette(palette);
}

// Body text, spaced by its style's line height.
platform::TextLabel* centredLabel(const QString& text, const platform::TextStyle& style, QWidget* parent) {
  auto* label = new platform::TextLabel(text, parent);
  label->setAlignment(Qt::AlignCenter);
  label->setTextStyle(style);
  return label;
}

// The whole text as a decimal integer, white space around it and a sign allowed; nothing when it
// is not one or does not fit 64 bits.
std::optional<std::int64_t> parseInteger(const QString& text) {
  std::string digits = text.trimmed().toStdString();
  // std::from_chars accepts a leading minus but not a plus, so the plus is removed first: " +25 "
  // becomes "25".
  if (!digits.empty() && digits.front() == '+') digits.erase(0, 1);
  // Reached by blank text and by a lone "+".
  if (digits.empty()) return std::nullopt;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // from_chars stops without an error at the first character it cannot use, so the end must be
  // checked as well: "25.5" yields 25 with the end at the point, and is refused. A number too
  // large for 64 bits is reported through the error.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// A gap of `height` in the card's column that gives way, down to nothing, rather than let the card
// outgrow a short window (the smallest one, with the completion line and "Stop alarm" under it).
void addGap(QVBoxLayout* column, int height) {
  column->addSpacerItem(new QSpacerItem(0, height, QSizePolicy::Minimum, QSizePolicy::Preferred));
}

}  // namespace

NoSessionContent::NoSessionContent(std::int64_t targetMinutes, std::int64_t focusMinutes, std::int64_t breakMinutes,
                                   Actions actions, QWidget* parent)
    : QWidget(parent), _targetMinutes(targetMinutes), _focusMinutes(focusMinutes), _breakMinutes(breakMinutes),
      _actions(std::move(actions)) {
  setObjectName("setupPanel");
  const auto& theme = platform::Theme::current();
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* card = new platform::Card(this);
  card->setAccessibleName(QStringLiteral("New session"));
  outer->addWidget(card);
  outer->addStretch(1);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(28, 24, 28, 24);
  column->setSpacing(0);

  auto* title = new QLabel(QStringLiteral("Ready, set, focus!"), card);
  title->setAlignment(Qt::AlignCenter);
  title->setFont(theme.text.headlineMedium.withSize(22).withWeight(600).font());
  setTextColour(title, Qt::white);
  title->setObjectName("setupTitle");
  column->addWidget(title);
  addGap(column, 10);
  auto descriptionStyle = theme.text.bodyMedium.withSize(14).withColour(QColor(0xFFBBC0CD));
  descriptionStyle.height = 1.4;
  auto* description = centredLabel(QStringLiteral("Achieve your goals and get more done with focus\n"
                                                  "sessions. Tell us how much time you have, and we'll\n"
                                                  "set up the rest."),
                                   descriptionStyle, card);
  description->setObjectName("setupDescription");
  column->addWidget(description);
  addGap(column, 24);

  // The minutes box: the field with its caption, and the arrows beside it.
  auto* box = new platform::Card(card);
  box->setObjectName("minutesBox");
  box->setColour(QColor(0xFF232428));
  box->setOutlined(true);
  box->setOutlineColour(QColor(0xFF44464D));
  box->setFixedWidth(200);
  auto* boxRow = new QHBoxLayout(box);
  boxRow->setContentsMargins(12, 6, 6, 6);
  box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  boxRow->setSpacing(4);
  auto* fieldColumn = new QVBoxLayout;
  fieldColumn->setSpacing(0);
  _minutesField = new platform::NumericField(box);
  _minutesField->setObjectName("minutesField");
  // Any text may be typed; what is not a whole number of minutes is put back on commit.
  _minutesField->setValidator(nullptr);
  _minutesField->setOutlined(false);
  _minutesField->setAlignment(Qt::AlignCenter);
  _minutesField->setFont(theme.text.headlineMedium.withSize(40).withWeight(500).withColour(Qt::white).font());
  _minutesField->setText(QString::number(_targetMinutes));
  _minutesField->setAccessibleName(QStringLiteral("Target minutes"));
  _minutesField->showFocusRingOn(box);
  fieldColumn->addWidget(_minutesField);
  auto* caption = centredLabel(QStringLiteral("mins"), theme.text.bodyMedium.withSize(13).withColour(QColor(0xFF9AA0AB)), box);
  fieldColumn->addWidget(caption);
  boxRow->addLayout(fieldColumn, 1);
  auto* arrows = new QVBoxLayout;
  arrows->setSpacing(2);
  auto* up = new platform::IconButton(QStringLiteral("keyboard_arrow_up"), QStringLiteral("Add 5 minutes"), box);
  up->setObjectName("incrementButton");
  // The tooltip says by how much; the name says what changes.
  up->setAccessibleName(QStringLiteral("Increase target minutes"));
  auto* line = new QFrame(box);
  line->setFrameShape(QFrame::HLine);
  line->setFixedHeight(1);
  line->setStyleSheet(QStringLiteral("background: #44464D; border: none;"));
  auto* down = new platform::IconButton(QStringLiteral("keyboard_arrow_down"), QStringLiteral("Take away 5 minutes"), box);
  down->setObjectName("decrementButton");
  down->setAccessibleName(QStringLiteral("Decrease target minutes"));
  arrows->addStretch();
  arrows->addWidget(up);
  arrows->addWidget(line);
  arrows->addWidget(down);
  arrows->addStretch();
  boxRow->addLayout(arrows);
  column->addWidget(box, 0, Qt::AlignHCenter);
  addGap(column, 16);

  _preview = centredLabel(QString(), theme.text.bodyMedium.withColour(QColor(0xFFBBC0CD)), card);
  _preview->setObjectName("breaksPreview");
  column->addWidget(_preview);
  addGap(column, 8);

  _skipBreaksBox = new platform::Checkbox(QStringLiteral("Skip breaks"), card);
  _skipBreaksBox->setObjectName("skipBreaksCheckbox");
  _skipBreaksBox->setCheckable(true);
  _skipBreaksBox->setFillColour(QColor::fromRgba(focusBlue));
  _skipBreaksBox->setCheckColour(Qt::black);
  column->addWidget(_skipBreaksBox, 0, Qt::AlignHCenter);
  addGap(column, 16);

  _startButton = new platform::FilledButton(QStringLiteral("Start focus session"), QStringLiteral("play_arrow"), card);
  _startButton->setObjectName("startButton");
  _startButton->setFillColour(QColor::fromRgba(focusBlue));
  _startButton->setContentColour(Qt::black);
  column->addWidget(_startButton, 0, Qt::AlignHCenter);

  connect(_minutesField, &QLineEdit::returnPressed, this, [this] {
    _submitMinutes();
    _minutesField->clearFocus();
  });
  connect(_minutesField, &platform::NumericField::focusChanged, this, [this](bool focused) {
    if (!focused) _submitMinutes();
  });
  connect(_minutesField, &QLineEdit::textEdited, this, &NoSessionContent::_updatePreview);
  connect(_minutesField, &platform::NumericField::stepRequested, this, &NoSessionContent::_step);
  connect(up, &QAbstractButton::clicked, this, [this] {
    if (_actions.onIncrement) _actions.onIncrement();
  });
  connect(down, &QAbstractButton::clicked, this, [this] {
    if (_actions.onDecrement) _actions.onDecrement();
  });
  connect(_skipBreaksBox, &QAbstractButton::toggled, this, [this](bool checked) {
    _skipBreaks = checked;
    _updatePreview();
  });
  connect(_startButton, &QAbstractButton::clicked, this, &NoSessionContent::start);
  _updatePreview();
}

void NoSessionContent::setInputs(std::int64_t targetMinutes, std::int64_t focusMinutes, std::int64_t breakMinutes) {
  // Compared before the members are overwritten, or the change could no longer be seen.
  const bool targetChanged = targetMinutes != _targetMinutes;
  _targetMinutes = targetMinutes;
  _focusMinutes = focusMinutes;
  _breakMinutes = breakMinutes;
  // While the field has focus its text belongs to the user, so a new target does not replace a
  // half-typed number. An unchanged target leaves the text alone too.
  if (targetChanged && !_minutesField->hasFocus()) _minutesField->setText(QString::number(_targetMinutes));
  // Run even when the target is the same, since new focus or break lengths can alter the number of
  // breaks.
  _updatePreview();
}

void NoSessionContent::setLongBreaks(const LongBreaks& longBreaks) {
  if (longBreaks == _longBreaks) return;
  _longBreaks = longBreaks;
  _updatePreview();
}

bool NoSessionContent::isEditingMinutes() const { return _minutesField->hasFocus(); }

void NoSessionContent::start() {
  // Only the skip-breaks choice goes with the call; the target is not passed.
  if (_actions.onStart) _actions.onStart(_skipBreaks);
}

QWidget* NoSessionContent::startControl() const { return _startButton; }

QString NoSessionContent::breaksPreview(std::int64_t targetMinutes, std::int64_t focusMinutes,
                                        std::int64_t breakMinutes, bool skipBreaks,
                                        const LongBreaks& longBreaks) {
  // The breaks of the plan the start button would run: the planner's own plan over the settings
  // the start sends, so the preview can never promise another session than the one that starts.
  const AppSettings settings({.focusDurationMinutes = focusMinutes, .breakDurationMinutes = breakMinutes});
  std::int64_t breaks = 0;
  std::int64_t longOnes = 0;
  try {
    const FocusSession plan =
        CalculateChunksUseCase().call(targetMinutes, withSkippedBreaks(settings, skipBreaks), longBreaks);
    breaks = std::ranges::count(plan.phases, SessionPhaseType::breakTime, &SessionPhase::type);
    longOnes = std::ranges::count(plan.phases, true, &SessionPhase::longBreak);
  } catch (const std::exception&) {
    // No session can be planned from these values; starting one says why.
  }
  if (breaks == 0) return QStringLiteral("You'll have no breaks.");
  // A long break is never the first, so there are always others beside it.
  if (longOnes > 0) return QStringLiteral("You'll have %1 breaks, %2 long.").arg(breaks).arg(longOnes);
  if (breaks == 1) return QStringLiteral("You'll have 1 break.");
  return QStringLiteral("You'll have %1 breaks.").arg(breaks);
}

std::int64_t NoSessionContent::_previewedTarget() const {
  // What a commit would make of the text: a whole number of minutes becomes the target (within
  // the page's bounds); anything else is put back.
  const auto value = parseInteger(_minutesField->text());
  if (!value || *value < 1) return _targetMinutes;
  return _actions.targetFor ? _actions.targetFor(*value) : *value;
}

void NoSessionContent::_updatePreview() {
  _preview->setText(
      breaksPreview(_previewedTarget(), _focusMinutes, _breakMinutes, _skipBreaks, _longBreaks));
}

void NoSessionContent::_step(int steps) {
  // As a press on an arrow does: what was typed is committed first, then stepped from. The field
  // keeps its focus, so it is given the new target here rather than on the next change.
  if (_minutesField->text() != QString::number(_targetMinutes)) _submitMinutes();
  const auto& action = steps > 0 ? _actions.onIncrement : _actions.onDecrement;
  // One call per step, each clamped by the page; a step that changes nothing ends the turn, so a
  // wheel that reports thousands of notches at once costs no more than the bounds allow.
  for (int i = 0; action && i != steps; i += steps > 0 ? 1 : -1) {
    const std::int64_t before = _targetMinutes;
    action();
    if (_targetMinutes == before) break;
  }
  _minutesField->setText(QString::number(_targetMinutes));
  _updatePreview();
}

// Commits the field's text. Blank text, "abc", "0" and "-5" all put the last target back and call
// nothing; "45" calls onMinutesChanged(45). _targetMinutes is not touched, so until setInputs
// brings a new target, a later invalid entry still falls back to the old one.
void NoSessionContent::_submitMinutes() {
  const auto value = parseInteger(_minutesField->text());
  // The empty result is tested first, because reading an empty optional would be undefined
  // behaviour.
  if (!value || *value < 1) {
    _minutesField->setText(QString::number(_targetMinutes));
    return;
  }
  if (_actions.onMinutesChanged) _actions.onMinutesChanged(*value);
}

void NoSessionContent::mousePressEvent(QMouseEvent* event) {
  // A press anywhere outside the field ends its editing, which commits what was typed.
  if (_minutesField->hasFocus()) _minutesField->clearFocus();
  QWidget::mousePressEvent(event);
}

}  // namespace kestrow
