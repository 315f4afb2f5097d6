#pragma once

#include <QAccessible>
#include <QString>
#include <QVariant>

#include <vector>

namespace kestrow::testing {

// Records what widgets tell assistive technologies while it lives. The events are taken where a
// desktop's bridge to its screen readers takes them (an accessibility bridge compiled into the
// tests), so they arrive on every platform, the offscreen one included, whether or not a screen
// reader listens. For each event it keeps what a screen reader would read at that moment: the
// object's name and value text, the value a value change carries and the states a state change
// names.
class AccessibilityRecorder {
 public:
  struct Event {
    QAccessible::Event type;
    const QObject* object;
    QString name;
    QString value;
    QVariant carried;
    QAccessible::State changed;
  };

  AccessibilityRecorder();
  ~AccessibilityRecorder();
  AccessibilityRecorder(const AccessibilityRecorder&) = delete;
  AccessibilityRecorder& operator=(const AccessibilityRecorder&) = delete;

  // The events of `type` about `object`, oldest first.
  std::vector<Event> about(const QObject* object, QAccessible::Event type) const;
  void clear() { _events.clear(); }

  // Called by the bridge for every event.
  static void record(QAccessibleEvent* event);

 private:
  std::vector<Event> _events;
};

}  // namespace kestrow::testing
