#include "platform/ui/window_exposure.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#include <QRegion>
#include <QTimer>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include <xcb/xcb.h>

namespace kestrow::platform {

namespace {

template <typename Reply>
struct FreeReply {
  void operator()(Reply* reply) const { std::free(reply); }
};
template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, FreeReply<Reply>>;

// Adds `extra` to what this connection hears of `window`, keeping what it heard before; returns
// what of `extra` it did not hear before, to be given up again.
std::uint32_t addEventMask(xcb_connection_t* connection, xcb_window_t window, std::uint32_t extra) {
  const ReplyPointer<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
  if (!attributes) return 0;
  const std::uint32_t mask = attributes->your_event_mask | extra;
  xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
  return extra & ~attributes->your_event_mask;
}

void removeEventMask(xcb_connection_t* connection, xcb_window_t window, std::uint32_t given) {
  if (given == 0) return;
  const ReplyPointer<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
  if (!attributes) return;
  const std::uint32_t mask = attributes->your_event_mask & ~given;
  xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(connection);
}

}  // namespace

// Works out on X11 whether the window is wholly covered by the windows stacked above it.
//
// The X server's own visibility events cannot say: a window with an alpha channel, as this one is,
// is drawn offscreen by the Composite extension and always reads as unobscured. So the stacking
// of the top-level windows is followed instead: every map, unmap, move, resize and restack of one
// of them is reported by the root window, and after a burst of them the windows above this one are
// looked at once. With a compositing manager running (it owns the _NET_WM_CM_Sn selection) windows
// above may let this one show through, so nothing counts as covered there.
class WindowExposure::X11Coverage final : public QObject, public QAbstractNativeEventFilter {
 public:
  X11Coverage(WindowExposure& owner, xcb_connection_t* connection, xcb_window_t window)
      : _owner(owner), _connection(connection), _window(window) {
    const ReplyPointer<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
    if (!tree) return;
    _root = tree->root;
    int screenNumber = 0;
    for (auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection)); screens.rem > 0;
         xcb_screen_next(&screens), ++screenNumber) {
      if (screens.data->root == _root) break;
    }
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screenNumber);
    const ReplyPointer<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.constData()),
        nullptr));
    if (atom) _compositorSelection = atom->atom;
    _added = addEventMask(connection, _root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
    xcb_flush(connection);
    _settle.setSingleShot(true);
    _settle.setInterval(50);
    connect(&_settle, &QTimer::timeout, this, &X11Coverage::_recompute);
    QCoreApplication::instance()->installNativeEventFilter(this);
    _recompute();
  }
  // Every window moved on the desktop would wake the program for nothing once this one is hidden.
  ~X11Coverage() override {
    if (QCoreApplication::instance() != nullptr) QCoreApplication::instance()->removeNativeEventFilter(this);
    if (_root != XCB_NONE) removeEventMask(_connection, _root, _added);
  }
  X11Coverage(const X11Coverage&) = delete;
  X11Coverage& operator=(const X11Coverage&) = delete;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (eventType != "xcb_generic_event_t" || _root == XCB_NONE) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    xcb_window_t about = XCB_NONE;
    switch (event->response_type & 0x7f) {
      case XCB_CONFIGURE_NOTIFY:
        about = static_cast<const xcb_configure_notify_event_t*>(message)->event;
        break;
      case XCB_MAP_NOTIFY:
        about = static_cast<const xcb_map_notify_event_t*>(message)->event;
        break;
      case XCB_UNMAP_NOTIFY:
        about = static_cast<const xcb_unmap_notify_event_t*>(message)->event;
        break;
      case XCB_CIRCULATE_NOTIFY:
        about = static_cast<const xcb_circulate_notify_event_t*>(message)->event;
        break;
      case XCB_DESTROY_NOTIFY:
        about = static_cast<const xcb_destroy_notify_event_t*>(message)->event;
        break;
      case XCB_REPARENT_NOTIFY:
        about = static_cast<const xcb_reparent_notify_event_t*>(message)->event;
        break;
      default:
        return false;
    }
    // A window dragged across the screen reports every step: one look after the burst.
    if (about == _root || about == _window) _settle.start();
    return false;
  }

 private:
  void _recompute() { _owner.setObscured(_covered()); }

  bool _covered() const {
    if (_compositorSelection != XCB_NONE) {
      const ReplyPointer<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
          _connection, xcb_get_selection_owner(_connection, _compositorSelection), nullptr));
      if (owner && owner->owner != XCB_NONE) return false;
    }
    // The top-level window that holds this one: itself, or the frame a window manager put it in.
    xcb_window_t topLevel = _window;
    for (int depth = 0; depth < 8; ++depth) {
      const ReplyPointer<xcb_query_tree_reply_t> tree(
          xcb_query_tree_reply(_connection, xcb_query_tree(_connection, topLevel), nullptr));
      if (!tree) return false;
      if (tree->parent == _root) break;
      topLevel = tree->parent;
    }
    const ReplyPointer<xcb_query_tree_reply_t> stack(
        xcb_query_tree_reply(_connection, xcb_query_tree(_connection, _root), nullptr));
    if (!stack) return false;
    const xcb_window_t* children = xcb_query_tree_children(stack.get());
    const int count = xcb_query_tree_children_length(stack.get());
    // Bottom to top: only the windows after this one can cover it.
    int position = 0;
    while (position < count && children[position] != topLevel) ++position;
    if (position == count) return false;

    struct Look {
      xcb_get_window_attributes_cookie_t attributes;
      xcb_get_geometry_cookie_t geometry;
    };
    std::vector<Look> looks;
    const auto ours = xcb_get_geometry(_connection, topLevel);
    for (int i = position + 1; i < count; ++i) {
      looks.push_back(
          {xcb_get_window_attributes(_connection, children[i]), xcb_get_geometry(_connection, children[i])});
    }
    const auto rectangle = [](const xcb_get_geometry_reply_t& geometry) {
      const int border = 2 * geometry.border_width;
      return QRect(geometry.x, geometry.y, geometry.width + border, geometry.height + border);
    };
    const ReplyPointer<xcb_get_geometry_reply_t> ourGeometry(
        xcb_get_geometry_reply(_connection, ours, nullptr));
    QRegion uncovered = ourGeometry ? QRegion(rectangle(*ourGeometry)) : QRegion();
    for (const Look& look : looks) {
      const ReplyPointer<xcb_get_window_attributes_reply_t> attributes(
          xcb_get_window_attributes_reply(_connection, look.attributes, nullptr));
      const ReplyPointer<xcb_get_geometry_reply_t> geometry(
          xcb_get_geometry_reply(_connection, look.geometry, nullptr));
      if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
          attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT) {
        continue;
      }
      uncovered -= rectangle(*geometry);
    }
    return ourGeometry && uncovered.isEmpty();
  }

  WindowExposure& _owner;
  xcb_connection_t* _connection;
  xcb_window_t _window;
  xcb_window_t _root = XCB_NONE;
  xcb_atom_t _compositorSelection = XCB_NONE;
  std::uint32_t _added = 0;
  QTimer _settle;
};

WindowExposure::WindowExposure(QWidget* widget) : QObject(widget), _widget(widget) {
  _widget->installEventFilter(this);
  _attach();
}

WindowExposure::~WindowExposure() = default;

void WindowExposure::setObscured(bool obscured) {
  _obscured = obscured;
  _update();
}

bool WindowExposure::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
    case QEvent::WindowStateChange:
      if (watched == _widget) _attach();
      _followCoverage();
      _update();
      break;
    case QEvent::Expose:
      // The server asking for pixels means some of the window shows.
      if (watched == _window && _window->isExposed()) _obscured = false;
      _followCoverage();
      _update();
      break;
    default:
      break;
  }
  return false;
}

void WindowExposure::_attach() {
  QWindow* window = _widget->window()->windowHandle();
  if (window == _window) return;
  if (_window) _window->removeEventFilter(this);
  _x11.reset();
  _obscured = false;
  _window = window;
  if (!_window) return;
  _window->installEventFilter(this);
  connect(_window, &QWindow::windowStateChanged, this, &WindowExposure::_update, Qt::UniqueConnection);
}

void WindowExposure::_followCoverage() {
  // Only while the widget shows in a mapped window: hidden or minimised, nothing needs to know.
  const bool wanted = _widget->isVisible() && _window && _window->isExposed();
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  const WId id = _widget->window()->internalWinId();
  if (wanted && !_x11 && x11 != nullptr && x11->connection() != nullptr && id != 0) {
    _x11 = std::make_unique<X11Coverage>(*this, x11->connection(), static_cast<xcb_window_t>(id));
  } else if (!wanted && _x11) {
    _x11.reset();
    _obscured = false;
  }
}

void WindowExposure::_update() {
  const bool exposed = _widget->isVisible() && _window && _window->isExposed() &&
                       !(_window->windowStates() & Qt::WindowMinimized) && !_obscured;
  if (exposed == _exposed) return;
  _exposed = exposed;
  Q_EMIT exposedChanged(_exposed);
}

}  // namespace kestrow::platform
