#pragma once

#include <QAbstractButton>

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

  // Whether the focus arrived from the keyboard (Tab, a shortcut, code): only then is the ring
  // drawn, so a mouse click does not leave a ring behind.
  bool showsFocusRing() const { return hasFocus() && _keyboardFocus; }

 protected:
  bool isHovered() const { return underMouse(); }
  // The state-layer opacity for the current interaction.
  qreal stateOpacity() const;

  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  bool _keyboardFocus = false;
};

}  // namespace kestrow::platform
