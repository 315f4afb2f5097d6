/*
 * Presents the ring to assistive technology as a progress bar that fills as the phase runs.
 * installAccessibleRing() registers a factory with Qt, which calls it when an accessible interface
 * is wanted for an object, and the AccessibleRing it creates reads the widget afresh on every
 * query.
 */
#include "features/timer/presentation/widgets/accessible_ring.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include <algorithm>

#include "features/timer/presentation/widgets/circular_progress_timer.h"

namespace kestrow {
namespace {

class AccessibleRing final : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit AccessibleRing(CircularProgressTimer* ring) : QAccessibleWidget(ring, QAccessible::ProgressBar) {}

  QString text(QAccessible::Text type) const override {
    switch (type) {
      case QAccessible::Name:
        // A name set on the widget wins over the phase's name.
        return widget()->accessibleName().isEmpty()
                   ? CircularProgressTimer::phaseName(_ring()->phaseType(), _ring()->longBreak())
                   : widget()->accessibleName();
      case QAccessible::Value:
      case QAccessible::Description:
        return CircularProgressTimer::spokenRemaining(_ring()->remainingSeconds());
      default:
        return QAccessibleWidget::text(type);
    }
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    // The cast matters: with two base classes the value interface lies at another address than
    // `this`, and a void pointer can't be adjusted later.
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QVariant currentValue() const override {
    return QVariant::fromValue<qlonglong>(
        accessibleRingValue(_ring()->remainingSeconds(), _ring()->totalSeconds()));
  }
  // Only the timer moves the ring; a value set from outside is ignored, as a progress bar's is.
  void setCurrentValue(const QVariant&) override {}
  QVariant maximumValue() const override {
    // Kept from going below 0, so the maximum never falls under the minimum.
    return QVariant::fromValue<qlonglong>(std::max<std::int64_t>(0, _ring()->totalSeconds()));
  }
  QVariant minimumValue() const override { return QVariant::fromValue<qlonglong>(0); }
  QVariant minimumStepSize() const override { return QVariant::fromValue<qlonglong>(1); }

 private:
  // Holds because the constructor accepts nothing but a CircularProgressTimer.
  CircularProgressTimer* _ring() const { return static_cast<CircularProgressTimer*>(widget()); }
};

QAccessibleInterface* ringInterface(const QString& className, QObject* object) {
  if (object == nullptr || className != QLatin1String(CircularProgressTimer::staticMetaObject.className())) {
    // Null tells Qt that this factory doesn't handle the class, so it goes on to others.
    return nullptr;
  }
  return new AccessibleRing(static_cast<CircularProgressTimer*>(object));
}

}  // namespace

std::int64_t accessibleRingValue(std::int64_t remainingSeconds, std::int64_t totalSeconds) {
  if (totalSeconds <= 0) return 0;
  // Elapsed time: 1200 of 1500 seconds left gives 300. A remainder above the total gives 0, a
  // negative one the full total.
  return totalSeconds - std::clamp<std::int64_t>(remainingSeconds, 0, totalSeconds);
}

void installAccessibleRing() {
  // The static initialiser runs once, so repeated calls install a single factory.
  static const bool installed = [] {
    QAccessible::installFactory(&ringInterface);
    return true;
  }();
  (void)installed;
}

}  // namespace kestrow
