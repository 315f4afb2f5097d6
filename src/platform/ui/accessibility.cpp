#include "platform/ui/accessibility.h"

#include <QAccessibleWidget>

#include "platform/ui/app_bar.h"
#include "platform/ui/button_base.h"
#include "platform/ui/card.h"
#include "platform/ui/circular_progress_indicator.h"
#include "platform/ui/snack_bar.h"

namespace kestrow::platform {
namespace {

// Any kit button. Qt's own button interface would press through a delayed animated click and
// toggle a checkable button without a click, which the screens' click handlers would never hear
// (a settings switch reports its change on click); here both are one plain click().
class AccessibleButton final : public QAccessibleWidget {
 public:
  explicit AccessibleButton(ButtonBase* button) : QAccessibleWidget(button) {}

  QAccessible::Role role() const override {
    return _button()->isCheckable() ? QAccessible::CheckBox : QAccessible::Button;
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.pressed = _button()->isDown();
    if (_button()->isCheckable()) {
      state.checkable = true;
      state.checked = _button()->isChecked();
    }
    return state;
  }

  QString text(QAccessible::Text type) const override {
    if (type == QAccessible::Name) return _name();
    if (type == QAccessible::Description) {
      // An icon button is named by its tooltip; reading it twice tells nothing more.
      const QString description = QAccessibleWidget::text(type);
      return description == _name() ? QString() : description;
    }
    return QAccessibleWidget::text(type);
  }

  QStringList actionNames() const override {
    QStringList names;
    if (widget()->isEnabled()) names << (_button()->isCheckable() ? toggleAction() : pressAction());
    return names + QAccessibleWidget::actionNames();
  }

  void doAction(const QString& action) override {
    if (action == pressAction() || action == toggleAction()) {
      _button()->click();  // does nothing while disabled, as a press with the mouse
      return;
    }
    QAccessibleWidget::doAction(action);
  }

 private:
  ButtonBase* _button() const { return static_cast<ButtonBase*>(widget()); }

  QString _name() const {
    if (!widget()->accessibleName().isEmpty()) return widget()->accessibleName();
    if (!_button()->text().isEmpty()) return _button()->text();
    return widget()->toolTip();
  }
};

class AccessibleSnackBar final : public QAccessibleWidget {
 public:
  explicit AccessibleSnackBar(SnackBar* bar) : QAccessibleWidget(bar, QAccessible::Notification) {}

  QString text(QAccessible::Text type) const override {
    if (type == QAccessible::Name) return static_cast<SnackBar*>(widget())->text();
    return QAccessibleWidget::text(type);
  }
};

class AccessibleAppBar final : public QAccessibleWidget {
 public:
  explicit AccessibleAppBar(AppBar* bar) : QAccessibleWidget(bar, QAccessible::ToolBar) {}

  QString text(QAccessible::Text type) const override {
    if (type == QAccessible::Name && widget()->accessibleName().isEmpty()) {
      return static_cast<AppBar*>(widget())->title();
    }
    return QAccessibleWidget::text(type);
  }
};

class AccessibleBusyIndicator final : public QAccessibleWidget {
 public:
  explicit AccessibleBusyIndicator(CircularProgressIndicator* indicator)
      : QAccessibleWidget(indicator, QAccessible::ProgressBar) {}

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.busy = static_cast<CircularProgressIndicator*>(widget())->isAnimating();
    return state;
  }
};

// Asked with each class name of an object's class chain, most derived first, before Qt's own
// factory: the first kit class met decides.
QAccessibleInterface* kitInterface(const QString& className, QObject* object) {
  if (object == nullptr || !object->isWidgetType()) return nullptr;
  const auto is = [&className](const QMetaObject& type) {
    return className == QLatin1String(type.className());
  };
  if (is(ButtonBase::staticMetaObject)) return new AccessibleButton(static_cast<ButtonBase*>(object));
  if (is(SnackBar::staticMetaObject)) return new AccessibleSnackBar(static_cast<SnackBar*>(object));
  if (is(AppBar::staticMetaObject)) return new AccessibleAppBar(static_cast<AppBar*>(object));
  if (is(Card::staticMetaObject)) {
    return new QAccessibleWidget(static_cast<Card*>(object), QAccessible::Grouping);
  }
  if (is(CircularProgressIndicator::staticMetaObject)) {
    return new AccessibleBusyIndicator(static_cast<CircularProgressIndicator*>(object));
  }
  return nullptr;
}

}  // namespace

void installKitAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(&kitInterface);
    return true;
  }();
  (void)installed;
}

void notifyAccessibility(QObject* object, QAccessible::Event type) {
  QAccessibleEvent event(object, type);
  QAccessible::updateAccessibility(&event);
}

}  // namespace kestrow::platform
