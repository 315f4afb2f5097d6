/*
 * Lays out a page's top bar and paints its title by hand between a back control and the trailing
 * widgets. Showing the bar looks up the navigator above it and subscribes to its route changes,
 * and both paths lead to the same update of the back control. That control's visibility in turn
 * decides where the title starts, so size hints and painting read it afresh each time.
 */
#include "platform/ui/app_bar.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QShortcut>

#include "platform/ui/accessibility.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/navigator.h"

namespace kestrow::platform {
namespace {

// The back control sits 8 pixels from the start; the title starts 16 pixels in, or 16 pixels after
// the control when it is there.
constexpr int edgePadding = 8;
constexpr int titlePadding = 16;

}  // namespace

AppBar::AppBar(const QString& title, QWidget* parent)
    : QWidget(parent),
      _back(new IconButton(QStringLiteral("arrow_back"), tr("Back"), this)),
      _trailing(nullptr) {
  installKitAccessibility();
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  _back->setObjectName(QStringLiteral("backButton"));
  _back->hide();
  connect(_back, &QAbstractButton::clicked, this, [this] {
    if (auto* navigator = Navigator::of(this); navigator != nullptr) navigator->pop();
  });

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(edgePadding, 0, edgePadding, 0);
  row->setSpacing(0);
  row->addWidget(_back, 0, Qt::AlignVCenter);
  // The stretch takes the spare width and pushes the trailing widgets to the end; the title is
  // painted over this gap.
  row->addStretch(1);
  _trailing = new QHBoxLayout;
  _trailing->setSpacing(0);
  row->addLayout(_trailing);
  setTitle(title);
}

void AppBar::setTitle(const QString& title) {
  _title = title;
  setAccessibleName(title);
  updateGeometry();
  update();
}

void AppBar::setTitleStyle(std::optional<TextStyle> style) {
  _style = std::move(style);
  updateGeometry();
  update();
}

TextStyle AppBar::_titleStyle() const { return _style.value_or(Theme::current().text.titleLarge); }

void AppBar::addTrailingWidget(QWidget* widget) { _trailing->addWidget(widget, 0, Qt::AlignVCenter); }

// With a back control 40 pixels wide the title starts at 8 + 40 + 16 = 64, without it at 16.
// isVisibleTo answers correctly even before the bar itself is on screen.
int AppBar::_titleStart() const {
  return _back->isVisibleTo(this) ? edgePadding + _back->sizeHint().width() + titlePadding : titlePadding;
}

QSize AppBar::sizeHint() const {
  const QFontMetrics metrics(_titleStyle().font());
  return {_titleStart() + metrics.horizontalAdvance(_title) + titlePadding + _trailing->sizeHint().width(),
          barHeight};
}

// Leaves the title out, so a narrow bar may shrink past it and the title is elided.
QSize AppBar::minimumSizeHint() const {
  return {_titleStart() + _trailing->minimumSize().width(), barHeight};
}

void AppBar::showEvent(QShowEvent* event) {
  // The page is usually built before it joins the navigator, so the navigator is looked up only
  // once the bar is about to be seen, and followed from then on.
  _updateBackControl();
  QWidget::showEvent(event);
}

void AppBar::_updateBackControl() {
  Navigator* navigator = Navigator::of(this);
  // Connects only when the navigator changes, since showing the bar again would otherwise stack
  // connections.
  if (navigator != _navigator) {
    if (_navigator) disconnect(_navigator, nullptr, this, nullptr);
    _navigator = navigator;
    if (navigator != nullptr) connect(navigator, &Navigator::routeChanged, this, &AppBar::_updateBackControl);
  }
  const bool canGoBack = navigator != nullptr && navigator->canPop();
  if (canGoBack != _back->isVisibleTo(this)) {
    _back->setVisible(canGoBack);
    updateGeometry();
    update();
  }
}

void AppBar::paintEvent(QPaintEvent*) {
  const TextStyle style = _titleStyle();
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setFont(style.font());
  painter.setPen(style.colour);
  const int end = _trailing->geometry().isValid() && _trailing->count() > 0 ? _trailing->geometry().left()
                                                                            : width() - titlePadding;
  // A bar 400 wide with neither control nor trailing widgets gives the title 16 to 384; the clamp
  // keeps the width from going negative.
  const QRect area(_titleStart(), 0, std::max(0, end - _titleStart()), height());
  painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(painter.font()).elidedText(_title, Qt::ElideRight, area.width()));
}

void AppBar::addBackKeys(QWidget* page) {
  auto* backKey = new QShortcut(page);
  backKey->setKeys({QKeySequence(Qt::Key_Escape), QKeySequence(Qt::AltModifier | Qt::Key_Left)});
  // Holding the key down goes back one page, not several.
  backKey->setAutoRepeat(false);
  connect(backKey, &QShortcut::activated, this, [this] {
    if (_back->isVisibleTo(this)) _back->click();
  });
}

}  // namespace kestrow::platform
