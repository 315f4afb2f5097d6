#pragma once

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace kestrow::platform {

// The application's top-level window: a host for the application frame's content, made to work
// without the desktop's title bar and borders.
//
// - The content fills the window (`setContent`); the frame draws its own background and places a
//   WindowButtons widget at the top.
// - Pressing on an empty part of the top strip (`dragStripHeight` high; empty means no child took
//   the press) moves the window through the desktop; double-clicking there zooms it.
// - Pressing within `resizeBorder` of an edge or corner resizes it through the desktop, unless the
//   window is maximised or full-screen.
class MainWindow final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int dragStripHeight = 48;
  static constexpr int resizeBorder = 6;

  explicit MainWindow(QWidget* parent = nullptr);

  // Puts `content` in the window, in place of any earlier content (which is deleted).
  void setContent(QWidget* content);
  QWidget* content() const { return _content; }

  // Which edges a press at `position` resizes, for a window of `size`; none inside the border.
  static Qt::Edges edgesAt(QPoint position, QSize size, int border = resizeBorder);

  // Maximises a normal window and returns a maximised one to normal.
  void toggleZoom();

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  bool _resizable() const;
  void _updateEdgeCursor(QPoint position);

  QVBoxLayout* _layout = nullptr;
  QPointer<QWidget> _content;
  QPointer<QWindow> _watchedWindow;
  bool _edgeCursorSet = false;
};

}  // namespace kestrow::platform
