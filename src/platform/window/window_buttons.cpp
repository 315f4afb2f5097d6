#include "platform/window/window_buttons.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <vector>

#include "platform/ui/button_base.h"
#include "platform/ui/material_paint.h"

namespace kestrow::platform {
namespace {

enum class Glyph { close, minimize, maximize, restore };

// A small round button with a line-drawn glyph, light on the dark theme, filled when hovered.
// Reached by Tab only, so a click on it never takes the focus away from a field being edited; with
// keyboard focus it shows the kit's focus ring.
class GlyphButton final : public ButtonBase {
 public:
  GlyphButton(Glyph glyph, const QString& name, const QString& tip, QWidget* parent)
      : ButtonBase(parent), _glyph(glyph) {
    setObjectName(name);
    setToolTip(tip);
    setAccessibleName(tip);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::ArrowCursor);
    setAttribute(Qt::WA_Hover);
  }

  QSize sizeHint() const override { return {28, 28}; }

  void setGlyph(Glyph glyph) {
    if (_glyph == glyph) return;
    _glyph = glyph;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(2, 2, -2, -2);
    if (underMouse() || isDown()) {
      const QColor hover = _glyph == Glyph::close ? QColor(0xFFE5484D) : QColor(255, 255, 255, isDown() ? 60 : 36);
      painter.setPen(Qt::NoPen);
      painter.setBrush(hover);
      painter.drawEllipse(area);
    }
    const QColor glyphColour(0xFFE2E2E6);
    if (showsFocusRing()) material::paintFocusRing(painter, material::pill(area), glyphColour);
    painter.setPen(QPen(glyphColour, 1.5, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    const QPointF c = area.center();
    const qreal r = 4.5;
    switch (_glyph) {
      case Glyph::close:
        painter.drawLine(c + QPointF(-r, -r), c + QPointF(r, r));
        painter.drawLine(c + QPointF(-r, r), c + QPointF(r, -r));
        break;
      case Glyph::minimize:
        painter.drawLine(c + QPointF(-r, 0), c + QPointF(r, 0));
        break;
      case Glyph::maximize:
        painter.drawRoundedRect(QRectF(c - QPointF(r, r), c + QPointF(r, r)), 1.5, 1.5);
        break;
      case Glyph::restore: {
        // Two windows, one behind the other: the front one a little smaller and lower left, the
        // back one showing only its top and right edges.
        const qreal shift = 2;
        const QRectF front(c + QPointF(-r, -r + shift), c + QPointF(r - shift, r));
        painter.drawRoundedRect(front, 1.5, 1.5);
        QPainterPath back;
        back.moveTo(front.left() + shift, front.top() - shift);
        back.lineTo(c.x() + r, c.y() - r);
        back.lineTo(c.x() + r, front.bottom() - shift);
        painter.drawPath(back);
        break;
      }
    }
  }

 private:
  Glyph _glyph;
};

}  // namespace

WindowButtons::WindowButtons(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("windowButtons"));
  _row = new QHBoxLayout(this);
  _row->setContentsMargins(0, 0, 0, 0);
  _row->setSpacing(4);
  _minimize = new GlyphButton(Glyph::minimize, QStringLiteral("minimizeWindowButton"), tr("Minimize"), this);
  _zoom = new GlyphButton(Glyph::maximize, QStringLiteral("zoomWindowButton"), tr("Maximize"), this);
  _close = new GlyphButton(Glyph::close, QStringLiteral("closeWindowButton"), tr("Close"), this);
  setFixedHeight(_close->sizeHint().height());
  connect(_minimize, &QAbstractButton::clicked, this, [this] { window()->showMinimized(); });
  connect(_zoom, &QAbstractButton::clicked, this, [this] { _toggleZoom(); });
  connect(_close, &QAbstractButton::clicked, this, [this] { window()->close(); });
  setButtonLayout(defaultButtonLayout());
}

QAbstractButton* WindowButtons::_button(WindowButton which) const {
  switch (which) {
    case WindowButton::minimize:
      return _minimize;
    case WindowButton::maximize:
      return _zoom;
    case WindowButton::close:
      return _close;
  }
  return nullptr;
}

void WindowButtons::setButtonLayout(const ButtonLayout& layout) {
  _layout = layout;
  while (QLayoutItem* item = _row->takeAt(0)) delete item;
  std::vector<QAbstractButton*> shown;
  for (const WindowButton which : layout.left) shown.push_back(_button(which));
  const auto leftCount = static_cast<int>(shown.size());
  for (const WindowButton which : layout.right) shown.push_back(_button(which));
  for (int i = 0; i < static_cast<int>(shown.size()); ++i) {
    if (i == leftCount) _row->addStretch(1);
    _row->addWidget(shown[static_cast<std::size_t>(i)]);
  }
  if (leftCount == static_cast<int>(shown.size())) _row->addStretch(1);
  for (QAbstractButton* button : {_minimize, _zoom, _close}) {
    button->setVisible(std::find(shown.begin(), shown.end(), button) != shown.end());
  }
  // Tab goes through them as they are seen, left to right.
  for (std::size_t i = 1; i < shown.size(); ++i) setTabOrder(shown[i - 1], shown[i]);
}

void WindowButtons::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The window is known for certain only once the buttons are shown in it; its state is followed
  // from then on.
  if (window() != _watchedWindow) {
    if (_watchedWindow) _watchedWindow->removeEventFilter(this);
    _watchedWindow = window();
    _watchedWindow->installEventFilter(this);
  }
  _nameZoom();
}

bool WindowButtons::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _watchedWindow && event->type() == QEvent::WindowStateChange) _nameZoom();
  return QWidget::eventFilter(watched, event);
}

void WindowButtons::_nameZoom() {
  // The zoom button says and shows what a press will do, so its user knows which way it goes,
  // whoever changed the window's state (the button, a double click, the desktop).
  const bool maximized = window()->isMaximized();
  static_cast<GlyphButton*>(_zoom)->setGlyph(maximized ? Glyph::restore : Glyph::maximize);
  const QString name = maximized ? tr("Restore") : tr("Maximize");
  if (_zoom->accessibleName() == name) return;
  _zoom->setToolTip(name);
  _zoom->setAccessibleName(name);
}

void WindowButtons::_toggleZoom() {
  if (window()->isMaximized()) {
    window()->showNormal();
  } else {
    window()->showMaximized();
  }
}

}  // namespace kestrow::platform
