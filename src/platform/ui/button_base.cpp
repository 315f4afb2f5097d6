/*
 * Turns key, focus and mouse events into the state subclasses paint from, and makes Enter and
 * Return click at once.
 */
#include "platform/ui/button_base.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include "platform/ui/accessibility.h"
#include "platform/ui/material_paint.h"

namespace kestrow::platform {

ButtonBase::ButtonBase(QWidget* parent) : QAbstractButton(parent) {
  installKitAccessibility();
  setFocusPolicy(Qt::StrongFocus);
  // Repaints the control as the pointer enters or leaves, so the hover layer keeps up.
  setAttribute(Qt::WA_Hover);
  setCursor(Qt::PointingHandCursor);
}

qreal ButtonBase::stateOpacity() const {
  return material::stateLayerOpacity(isEnabled(), isDown(), showsFocusRing(), isHovered());
}

bool ButtonBase::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Keypad Enter carries KeypadModifier, so that one is ignored; Ctrl+Return stays free for
    // shortcuts.
    const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain &&
        (key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
      // Accepting the override makes Qt deliver the key to keyPressEvent instead of firing the
      // shortcut.
      event->accept();
      return true;
    }
  }
  return QAbstractButton::event(event);
}

void ButtonBase::keyPressEvent(QKeyEvent* event) {
  // Space is the toolkit's own (press on key down, click on key up); Enter and Return click at
  // once, as a focused button does on the desktop.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
    // Auto-repeats skip this branch, so holding Enter clicks here once.
    event->accept();
    click();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

void ButtonBase::focusInEvent(QFocusEvent* event) {
  _focusRing.focusIn(event->reason());
  QAbstractButton::focusInEvent(event);
}

void ButtonBase::mousePressEvent(QMouseEvent* event) {
  // A press on an already focused button brings no focusInEvent, so the ring is told here.
  _focusRing.pointerPressed();
  update();
  QAbstractButton::mousePressEvent(event);
}

void ButtonBase::focusOutEvent(QFocusEvent* event) {
  QAbstractButton::focusOutEvent(event);
  update();
}

}  // namespace kestrow::platform
