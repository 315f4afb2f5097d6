#pragma once

#include <QLineEdit>

namespace kestrow::platform {

// A Material outlined text field for whole non-negative numbers: only digits can be typed or
// pasted. The field is its own text controller (text(), setText(), textEdited) and reports its
// focus through focusChanged(bool); editingFinished is QLineEdit's own. Return or Enter ends the
// editing and gives up the focus, as a submitted field does.
//
// Outline: 1 pixel in the theme's outline colour at rest, onSurface under the pointer, 2 pixels of
// primary while focused; 4-pixel corners. setOutlined(false) leaves only the text, for fields
// that sit inside a box of their own; such a field shows keyboard focus (Tab, a shortcut, code)
// with the kit's focus ring along its bounds instead.
//
// While focused the field keeps Return and Enter for itself, ahead of any window shortcut bound to
// them: they end the editing here, and must not also act on the page.
//
// Up and Down (while focused) and the wheel (over it) ask for steps through stepRequested: +1 up,
// -1 down, one for every whole notch the wheel turns, however finely it reports. The field's
// owner decides what a step is; the text stays as it is until the owner changes it.
class NumericField final : public QLineEdit {
  Q_OBJECT

 public:
  static constexpr int fieldHeight = 56;
  static constexpr qreal radius = 4;

  explicit NumericField(QWidget* parent = nullptr);

  void setOutlined(bool outlined);
  bool isOutlined() const { return _outlined; }

  // Selects the whole text whenever the field takes focus, so typing replaces it.
  void setSelectAllOnFocus(bool selectAll) { _selectAllOnFocus = selectAll; }
  bool selectsAllOnFocus() const { return _selectAllOnFocus; }

  // Whether the focus arrived from the keyboard, which is when a ring shows it.
  bool showsFocusRing() const { return hasFocus() && _keyboardFocus; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 Q_SIGNALS:
  void focusChanged(bool hasFocus);
  void stepRequested(int steps);

 protected:
  bool event(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void _applyTheme();

  bool _outlined = true;
  bool _selectAllOnFocus = false;
  bool _keyboardFocus = false;
  // What the wheel turned short of a whole notch, kept for its next turn.
  int _wheelRemainder = 0;
};

}  // namespace kestrow::platform
