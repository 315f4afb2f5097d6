/*
 * Keeps a vector of entries and a stacked layout in step: a push generates a route, builds its
 * page and adds it to both, and a pop takes it out of both. The last entry is the page shown, and
 * both directions finish by moving the focus and emitting routeChanged().
 */
#include "platform/ui/navigator.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>

namespace kestrow::platform {

Navigator::Navigator(RouteGenerator generator, const QString& initialRoute, QWidget* parent)
    : QWidget(parent), _generator(std::move(generator)), _stack(new QStackedLayout(this)) {
  _stack->setContentsMargins(0, 0, 0, 0);
  // Runs before a caller can connect, so the first routeChanged() reaches no outside slot.
  pushNamed(initialRoute);
}

void Navigator::pushNamed(const std::optional<QString>& name) {
  const RouteSettings asked{name};
  Route route = _generator(asked);
  QWidget* page = route.buildPage();
  page->setParent(this);
  // Stores the settings the generator returned, not the ones asked for, so currentSettings() names
  // the route it settled on.
  _entries.push_back({route.settings, page});
  _stack->addWidget(page);
  _stack->setCurrentWidget(page);
  // The entry is already in the list, so a size of 1 means the initial page, which appears without
  // a fade.
  if (_entries.size() > 1) _animateIn(page);
  page->setFocus();
  Q_EMIT routeChanged();
}

bool Navigator::pop() {
  if (!canPop()) return false;
  // The entry goes before the focus moves, so code run by the focus change already sees the page
  // beneath as current.
  QPointer<QWidget> leaving = _entries.back().page;
  _entries.pop_back();
  if (auto* below = _entries.back().page.data()) {
    _stack->setCurrentWidget(below);
    below->setFocus();
  }
  if (leaving) {
    _stack->removeWidget(leaving);
    leaving->hide();
    // Deferred because pop() may be called from a slot of a control on this very page.
    leaving->deleteLater();
  }
  Q_EMIT routeChanged();
  return true;
}

bool Navigator::event(QEvent* event) {
  // The window passes its activation down to its children before it restores the focus.
  if (event->type() == QEvent::WindowActivate && window()->focusWidget() == nullptr) {
    if (auto* page = currentPage()) page->setFocus(Qt::ActiveWindowFocusReason);
  }
  return QWidget::event(event);
}

QWidget* Navigator::currentPage() const { return _entries.empty() ? nullptr : _entries.back().page.data(); }

Navigator* Navigator::of(const QWidget* widget) {
  for (auto* current = widget; current != nullptr; current = current->parentWidget()) {
    if (auto* navigator = qobject_cast<Navigator*>(const_cast<QWidget*>(current))) return navigator;
  }
  return nullptr;
}

void Navigator::_animateIn(QWidget* page) {
  // Fades the new page in over the old one; the effect is removed at the end so that a page at
  // rest paints without an extra off-screen pass.
  auto* effect = new QGraphicsOpacityEffect(page);
  effect->setOpacity(0.0);
  page->setGraphicsEffect(effect);
  auto* fade = new QPropertyAnimation(effect, "opacity", page);
  fade->setDuration(transitionMilliseconds);
  fade->setStartValue(0.0);
  fade->setEndValue(1.0);
  fade->setEasingCurve(QEasingCurve::OutCubic);
  // Clearing the effect also deletes it. The page is the connection's context and the animation's
  // parent, so popping it in mid-fade takes everything along.
  QObject::connect(fade, &QPropertyAnimation::finished, page, [page] { page->setGraphicsEffect(nullptr); });
  fade->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace kestrow::platform
