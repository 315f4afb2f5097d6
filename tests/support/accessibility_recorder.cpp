// The bridge below is linked into the test programs themselves, as a static plugin.
#define QT_STATICPLUGIN

#include "support/accessibility_recorder.h"

#include <QAccessibleBridge>
#include <QAccessibleBridgePlugin>
#include <QtPlugin>

#include <algorithm>
#include <iterator>

namespace kestrow::testing {
namespace {

AccessibilityRecorder* current = nullptr;

// Qt hands every accessibility event to the bridges it finds, whatever the platform; the
// offscreen platform of the widget tests has no screen reader bridge of its own, so this one is
// the only listener there.
class RecordingBridge final : public QAccessibleBridge {
 public:
  void setRootObject(QAccessibleInterface*) override {}
  void notifyAccessibilityUpdate(QAccessibleEvent* event) override { AccessibilityRecorder::record(event); }
};

}  // namespace

AccessibilityRecorder::AccessibilityRecorder() { current = this; }

AccessibilityRecorder::~AccessibilityRecorder() {
  if (current == this) current = nullptr;
}

std::vector<AccessibilityRecorder::Event> AccessibilityRecorder::about(const QObject* object,
                                                                       QAccessible::Event type) const {
  std::vector<Event> found;
  std::copy_if(_events.begin(), _events.end(), std::back_inserter(found),
               [&](const Event& e) { return e.object == object && e.type == type; });
  return found;
}

void AccessibilityRecorder::record(QAccessibleEvent* event) {
  if (current == nullptr) return;
  Event recorded{event->type(), event->object(), {}, {}, {}, {}};
  switch (event->type()) {
    case QAccessible::ValueChanged:
      recorded.carried = static_cast<QAccessibleValueChangeEvent*>(event)->value();
      break;
    case QAccessible::StateChanged:
      recorded.changed = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates();
      break;
    case QAccessible::NameChanged:
    case QAccessible::DescriptionChanged:
    case QAccessible::Alert:
      break;
    default:
      // Shown, hidden, focused, created and destroyed objects are not what the tests look at, and
      // an object on its way out must not be asked anything.
      return;
  }
  if (QAccessibleInterface* iface = event->accessibleInterface(); iface != nullptr && iface->isValid()) {
    recorded.name = iface->text(QAccessible::Name);
    recorded.value = iface->text(QAccessible::Value);
  }
  current->_events.push_back(recorded);
}

}  // namespace kestrow::testing

// Outside any namespace: the plugin's class name is also the name of its registration function.
class KestrowRecordingBridgePlugin final : public QAccessibleBridgePlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QAccessibleBridgeFactoryInterface" FILE
                        "accessibility_recorder.json")

 public:
  // Qt keeps the bridges it is given for the whole run and never deletes them.
  QAccessibleBridge* create(const QString&) override {
    static kestrow::testing::RecordingBridge bridge;
    return &bridge;
  }
};

Q_IMPORT_PLUGIN(KestrowRecordingBridgePlugin)

#include "accessibility_recorder.moc"
