/*
 * Lets a window be resized, moved and zoomed with the mouse without any desktop-drawn frame. Mouse
 * events on the native window pass through an event filter first, which sets the cursor near an
 * edge and starts a resize on a left press there. What the filter lets through goes on to the
 * widgets, and a press or double click that no child takes can then move or zoom the window.
 */
#include "platform/window/main_window.h"

#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWindow>

namespace kestrow::platform {
namespace {

// Needs at least one edge: whatever is not a corner, left or right falls through to the vertical
// cursor.
Qt::CursorShape cursorFor(Qt::Edges edges) {
  if (edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge)) return Qt::SizeFDiagCursor;
  if (edges == (Qt::TopEdge | Qt::RightEdge) || edges == (Qt::BottomEdge | Qt::LeftEdge)) return Qt::SizeBDiagCursor;
  if (edges & (Qt::LeftEdge | Qt::RightEdge)) return Qt::SizeHorCursor;
  return Qt::SizeVerCursor;
}

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("mainWindow"));
  _layout = new QVBoxLayout(this);
  _layout->setContentsMargins(0, 0, 0, 0);
  _layout->setSpacing(0);
}

void MainWindow::setContent(QWidget* content) {
  // Without this check, setting the same widget again would delete it and then add the dangling
  // pointer to the layout.
  if (_content == content) return;
  if (_content) delete _content;
  _content = content;
  if (content) _layout->addWidget(content);
}

// With a width of 800 and a border of 6, x from 0 to 5 is left and from 794 up is right; both axes
// together give a corner.
Qt::Edges MainWindow::edgesAt(QPoint position, QSize size, int border) {
  Qt::Edges edges;
  if (position.x() < border) edges |= Qt::LeftEdge;
  if (position.x() >= size.width() - border) edges |= Qt::RightEdge;
  if (position.y() < border) edges |= Qt::TopEdge;
  if (position.y() >= size.height() - border) edges |= Qt::BottomEdge;
  return edges;
}

void MainWindow::toggleZoom() {
  if (isMaximized()) {
    showNormal();
  } else {
    showMaximized();
  }
}

bool MainWindow::event(QEvent* event) {
  // The native window exists from the first show on; its mouse events are watched before any
  // child sees them, so the resize border works over the content as well.
  if ((event->type() == QEvent::Show || event->type() == QEvent::WinIdChange) && windowHandle() &&
      windowHandle() != _watchedWindow) {
    if (_watchedWindow) _watchedWindow->removeEventFilter(this);
    _watchedWindow = windowHandle();
    _watchedWindow->installEventFilter(this);
  }
  return QWidget::event(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched != _watchedWindow || !_resizable()) return QWidget::eventFilter(watched, event);
  if (event->type() == QEvent::MouseMove) {
    _updateEdgeCursor(static_cast<QMouseEvent*>(event)->position().toPoint());
  } else if (event->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    const Qt::Edges edges = edgesAt(mouse->position().toPoint(), size());
    // Returning true keeps the press from the widget underneath; if the platform refuses the
    // resize, it goes on as an ordinary press.
    if (mouse->button() == Qt::LeftButton && edges && _watchedWindow->startSystemResize(edges)) return true;
  }
  return QWidget::eventFilter(watched, event);
}

void MainWindow::mousePressEvent(QMouseEvent* event) {
  // Reaches the window only when no child took the press: the strip is empty there.
  if (event->button() == Qt::LeftButton && event->position().y() < dragStripHeight && windowHandle() &&
      windowHandle()->startSystemMove()) {
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

void MainWindow::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && event->position().y() < dragStripHeight) {
    toggleZoom();
    event->accept();
    return;
  }
  QWidget::mouseDoubleClickEvent(event);
}

bool MainWindow::_resizable() const {
  // Equal minimum and maximum sizes mean a fixed-size window; one fixed in a single dimension
  // still counts as resizable.
  return !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) && minimumSize() != maximumSize();
}

void MainWindow::_updateEdgeCursor(QPoint position) {
  const Qt::Edges edges = edgesAt(position, size());
  if (edges) {
    setCursor(cursorFor(edges));
    // Remembered so that moves away from the border unset the cursor once, not on each event.
    _edgeCursorSet = true;
  } else if (_edgeCursorSet) {
    unsetCursor();
    _edgeCursorSet = false;
  }
}

}  // namespace kestrow::platform
