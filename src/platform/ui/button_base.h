#pragma once

#include <QAbstractButton>

#include "platform/ui/focus_ring.h"

namespace kestrow::platform {

// What every pressable Material control shares: hover, press and keyboard-focus states for the
// state layer, a click on release inside the control or on Space, Enter or Return while focused,
// and nothing at all while disabled. Subclasses only paint.
//
// A focused control keeps Space, Enter and Return for itself, ahead of any window shortcut bound
// to the same keys: a page may use Space or Return as a shortcut, and pressing them on a focused
// control must still press that control.
class ButtonBase : public QAbstractButton {
  Q_OBJECT

 public:
  explicit ButtonBase(QWidget* parent = nullptr);

  // Whether the focus ring shows: for focus the keyboard gave it only (see FocusRing), so a click
  // never leaves a ring behind.
  bool showsFocusRing() const { return _focusRing.shows(hasFocus()); }

 protected:
  bool isHovered() const { return underMouse(); }
  // The state-layer opacity for the current interaction.
  qreal stateOpacity() const;

  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  FocusRing _focusRing;
};

}  // namespace kestrow::platform
