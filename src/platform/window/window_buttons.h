#pragma once

#include <QWidget>

class QAbstractButton;

namespace kestrow::platform {

// The close, minimise and zoom buttons of a window without a title bar, in a row. They act on the
// top-level window they sit in; the application frame places them at the top of its content.
// Object names: "closeWindowButton", "minimizeWindowButton", "zoomWindowButton".
class WindowButtons final : public QWidget {
  Q_OBJECT

 public:
  explicit WindowButtons(QWidget* parent = nullptr);

 private:
  void _toggleZoom();
};

}  // namespace kestrow::platform
