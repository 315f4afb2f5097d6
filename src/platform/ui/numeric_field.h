#pragma once

#include <QLineEdit>
#include <QPointer>

#include "platform/ui/focus_ring.h"

namespace kestrow::platform {

class Card;

// A Material outlined text field for whole non-negative numbers: only digits can be typed or
// pasted. The field is its own text controller (text(), setText(), textEdited) and reports its
// focus through focusChanged(bool); editingFinished is QLineEdit's own. Return or Enter ends the
// editing and gives up the focus, as a submitted field does.
//
// Outline: 1 pixel in the theme's outline colour at rest, onSurface under the pointer, 2 pixels of
// primary while focused; 4-pixel corners. setOutlined(false) leaves only the text, for fields
// that sit inside a box of their own; such a field shows keyboard focus (see FocusRing) with the
// kit's focus ring: along that box's own rounded outline when it is named (showFocusRingOn), else
// along the field's bounds.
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

  // The box the field sits in, which shows the field's focus ring on its outline.
  void showFocusRingOn(Card* box);
  bool showsFocusRing() const { return _focusRing.shows(hasFocus()); }

  // Selects the whole text whenever the field takes focus, so typing replaces it.
  void setSelectAllOnFocus(bool selectAll) { _selectAllOnFocus = selectAll; }
  bool selectsAllOnFocus() const { return _selectAllOnFocus; }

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
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void _applyTheme();
  void _showRing();

  bool _outlined = true;
  bool _selectAllOnFocus = false;
  // What the wheel turned short of a whole notch, kept for its next turn.
  int _wheelRemainder = 0;
  FocusRing _focusRing;
  // Held as a widget: the box may be part way through its own destruction when the field, its
  // child, loses the focus.
  QPointer<QWidget> _ringBox;
};

}  // namespace kestrow::platform
