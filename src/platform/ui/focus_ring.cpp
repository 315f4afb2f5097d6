/*
 * Decides whether a focused control shows its ring, from the reason the focus came with or, where
 * that does not settle it, from the kind of input last seen. One application-wide event filter
 * records that kind in a flag the controls share.
 */
#include "platform/ui/focus_ring.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>

namespace kestrow::platform {
namespace {

// Watches every input event of the application for its kind; installed once, with the first
// control, and owned by the application.
class InputWatch final : public QObject {
 public:
  using QObject::QObject;
  bool keyboard = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      // A key that triggers a shortcut may never arrive as a KeyPress; the ShortcutOverride sent
      // ahead of it still does.
      case QEvent::ShortcutOverride: {
        // A modifier alone is often held for a click (Ctrl+click): it says nothing yet.
        switch (static_cast<QKeyEvent*>(event)->key()) {
          case Qt::Key_Control:
          case Qt::Key_Shift:
          case Qt::Key_Alt:
          case Qt::Key_AltGr:
          case Qt::Key_Meta:
          case Qt::Key_Super_L:
          case Qt::Key_Super_R:
            break;
          default:
            keyboard = true;
        }
        break;
      }
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::TouchBegin:
      case QEvent::TabletPress:
        keyboard = false;
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }
};

InputWatch* inputWatch() {
  // Becomes null when the application deletes the watch, so a later application object gets a new
  // one. With no application the result is null and keyboardInUse() answers false.
  static QPointer<InputWatch> watch;
  if (!watch && QCoreApplication::instance() != nullptr) {
    watch = new InputWatch(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(watch);
  }
  return watch;
}

}  // namespace

FocusRing::FocusRing() { inputWatch(); }

void FocusRing::focusIn(Qt::FocusReason reason) {
  switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
      _fromKeyboard = true;
      break;
    case Qt::MouseFocusReason:
    case Qt::PopupFocusReason:
      _fromKeyboard = false;
      break;
    case Qt::ActiveWindowFocusReason:
      break;
    // Such as OtherFocusReason, which ModalScrim::withdraw() passes: after Escape the ring shows,
    // after a click it does not.
    default:
      _fromKeyboard = keyboardInUse();
      break;
  }
}

bool FocusRing::keyboardInUse() {
  const InputWatch* watch = inputWatch();
  return watch != nullptr && watch->keyboard;
}

}  // namespace kestrow::platform
