#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/desktop/button_layout.h"

class QAbstractButton;
class QHBoxLayout;

namespace kestrow::platform {

// The close, minimise and zoom buttons of a window without a title bar, in a strip as wide as it is
// given: those of the layout's left side at its left, the right side's at its right, each side in
// the layout's order (and so is the Tab order); a button the layout leaves out is hidden. The strip
// keeps its height with no button at all. They act on the top-level window they sit in; the
// application frame places them at the top of its content.
// Object names: "closeWindowButton", "minimizeWindowButton", "zoomWindowButton". Their accessible
// names (and tooltips) are "Close", "Minimize", and "Maximize" or "Restore" by the window's state.
class WindowButtons final : public QWidget {
  Q_OBJECT

 public:
  explicit WindowButtons(QWidget* parent = nullptr);

  // At first defaultButtonLayout().
  void setButtonLayout(const ButtonLayout& layout);
  const ButtonLayout& buttonLayout() const { return _layout; }

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void _toggleZoom();
  void _nameZoom();

  QAbstractButton* _button(WindowButton which) const;

  QHBoxLayout* _row;
  QAbstractButton* _minimize;
  QAbstractButton* _zoom;
  QAbstractButton* _close;
  ButtonLayout _layout;
  QPointer<QWidget> _watchedWindow;
};

}  // namespace kestrow::platform
