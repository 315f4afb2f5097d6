#pragma once

#include <QPointer>
#include <QWidget>

class QAbstractButton;

namespace kestrow::platform {

// The close, minimise and zoom buttons of a window without a title bar, in a row. They act on the
// top-level window they sit in; the application frame places them at the top of its content.
// Object names: "closeWindowButton", "minimizeWindowButton", "zoomWindowButton". Their accessible
// names (and tooltips) are "Close", "Minimize", and "Maximize" or "Restore" by the window's state.
class WindowButtons final : public QWidget {
  Q_OBJECT

 public:
  explicit WindowButtons(QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void _toggleZoom();
  void _nameZoom();

  QAbstractButton* _zoom;
  QPointer<QWidget> _watchedWindow;
};

}  // namespace kestrow::platform
