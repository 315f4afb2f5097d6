#include "platform/ui/snack_bar_host.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <utility>

#include "platform/ui/accessibility.h"
#include "platform/ui/snack_bar.h"

namespace kestrow::platform {
namespace {

SnackBarHost* installedOn(const QWidget* widget) {
  // Direct children only, so a host on some nested widget is not taken for this one's.
  return widget->findChild<SnackBarHost*>(QString(), Qt::FindDirectChildrenOnly);
}

}  // namespace

SnackBarHost::SnackBarHost(QWidget* content)
    : QObject(content), _content(content), _bar(new SnackBar(content)) {
  setObjectName(QStringLiteral("snackBarHost"));
  _bar->hide();
  _timeout.setSingleShot(true);
  connect(&_timeout, &QTimer::timeout, this, &SnackBarHost::hideMessage);
  connect(_bar, &SnackBar::actionTriggered, this, [this] {
    // Taken down first: what the action does may show a message of its own.
    auto action = std::exchange(_action, nullptr);
    hideMessage();
    if (action) action();
  });
  content->installEventFilter(this);
}

SnackBarHost* SnackBarHost::install(QWidget* content) {
  if (auto* existing = installedOn(content)) return existing;
  return new SnackBarHost(content);
}

SnackBarHost* SnackBarHost::of(const QWidget* widget) {
  for (const QWidget* current = widget; current != nullptr; current = current->parentWidget()) {
    if (auto* host = installedOn(current)) return host;
  }
  // With no host on the way up, one is installed on the top-level window. `widget` must not be
  // null.
  return install(widget->window());
}

void SnackBarHost::showMessage(const QString& text, std::chrono::milliseconds duration, const QWidget* keepInSight,
                               SnackBarAction action) {
  Message message{text, duration, keepInSight, std::move(action)};
  if (isShowing() && _timed) {
    _waiting.push_back(std::move(message));
    return;
  }
  _show(std::move(message));
}

void SnackBarHost::_show(Message message) {
  _timeout.stop();
  _bar->setText(message.text);
  _bar->setAction(message.action.run ? message.action.label : QString());
  _action = std::move(message.action.run);
  _keepInSight = message.keepInSight;
  _place();
  _bar->raise();
  _bar->show();
  // Said at once, whatever has the focus: a screen reader would not otherwise read a widget that
  // takes no focus.
  notifyAccessibility(_bar, QAccessible::Alert);
  _timed = message.duration.count() > 0;
  if (_timed) _timeout.start(message.duration);
}

void SnackBarHost::hideMessage() {
  _timeout.stop();
  if (!_bar->isVisibleTo(_content)) return;
  _bar->hide();
  _bar->setText(QString());
  _bar->setAction(QString());
  _action = nullptr;
  _keepInSight = nullptr;
  Q_EMIT messageHidden();
  if (!_waiting.empty()) {
    Message next = std::move(_waiting.front());
    _waiting.pop_front();
    _show(std::move(next));
  }
}

void SnackBarHost::withdraw(const QString& text) {
  // The queue is cleared first because hideMessage() shows the next entry: with the same text both
  // showing and waiting, the other order would bring it straight back.
  std::erase_if(_waiting, [&](const Message& message) { return message.text == text; });
  if (message() == text) hideMessage();
}

// Asks about visibility relative to the content, so a message still counts as showing while the
// window itself is hidden.
bool SnackBarHost::isShowing() const { return _bar->isVisibleTo(_content); }

QString SnackBarHost::message() const { return isShowing() ? _bar->text() : QString(); }

bool SnackBarHost::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _content && event->type() == QEvent::Resize && isShowing()) _place();
  // The event is only observed; the content still gets its resize.
  return QObject::eventFilter(watched, event);
}

void SnackBarHost::keepClearOf(const QWidget* control) {
  std::erase_if(_keptClear, [](const QPointer<const QWidget>& kept) { return kept.isNull(); });
  if (control != nullptr && std::find(_keptClear.begin(), _keptClear.end(), control) == _keptClear.end()) {
    _keptClear.emplace_back(control);
  }
  if (isShowing()) _place();
}

void SnackBarHost::_place() {
  const QSize size = _bar->sizeFor(_content->width());
  const int left = (_content->width() - size.width()) / 2;
  int top = _content->height() - bottomMargin - size.height() + SnackBar::shadowMargin;
  // The controls in sight now, in this content: the message's own and those kept clear.
  std::vector<QRect> controls;
  const auto consider = [&](const QWidget* control) {
    if (control == nullptr || !control->isVisible() || !_content->isAncestorOf(control)) return;
    controls.emplace_back(control->mapTo(_content.data(), QPoint(0, 0)), control->size());
  };
  consider(_keepInSight);
  for (const auto& control : _keptClear) consider(control);
  // Above a control, with the usual margin, when the bar would cover any of it, its shadow
  // included; moving up may bring it over another, which it then rises above too (it only ever
  // rises, past each at most once, so this ends).
  for (std::size_t round = 0; round <= controls.size(); ++round) {
    const QRect bar(QPoint(left, top), size);
    const auto covered =
        std::find_if(controls.begin(), controls.end(), [&](const QRect& control) { return bar.intersects(control); });
    if (covered == controls.end()) break;
    top = covered->top() - bottomMargin - size.height() + SnackBar::shadowMargin;
  }
  _bar->setGeometry(QRect(QPoint(left, top), size));
}

void showSnackBar(const QWidget* from, const QString& text, std::chrono::milliseconds duration,
                  const QWidget* keepInSight, SnackBarAction action) {
  SnackBarHost::of(from)->showMessage(text, duration, keepInSight, std::move(action));
}

}  // namespace kestrow::platform
