#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>

#include <memory>

class QWidget;

namespace kestrow::platform {

// Whether a widget's window can be seen at all: the widget shown, its window mapped (exposed) and
// not minimised, and, on X11 without a compositor, not wholly covered by other windows. Wayland
// compositors withdraw the exposure themselves when they stop asking a window for frames (another
// workspace, minimised); Qt does not report covering windows on X11, so the stacking of the
// windows is followed here. With a compositing manager, windows above may let this one show
// through: there, only minimising and other workspaces count.
//
// Animations and other drawing nobody can see wait on this; when it turns back to exposed the
// watcher says so, and what changed meanwhile is drawn at once.
class WindowExposure final : public QObject {
  Q_OBJECT

 public:
  explicit WindowExposure(QWidget* widget);
  ~WindowExposure() override;
  WindowExposure(const WindowExposure&) = delete;
  WindowExposure& operator=(const WindowExposure&) = delete;

  bool exposed() const { return _exposed; }
  // Whether the display server reports the window wholly covered by others.
  void setObscured(bool obscured);

 Q_SIGNALS:
  void exposedChanged(bool exposed);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class X11Coverage;

  void _attach();
  void _followCoverage();
  void _update();

  QWidget* _widget;
  QPointer<QWindow> _window;
  bool _obscured = false;
  bool _exposed = false;
  std::unique_ptr<X11Coverage> _x11;
};

}  // namespace kestrow::platform
