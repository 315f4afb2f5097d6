#include "platform/ui/snack_bar_host.h"

#include <QEvent>
#include <QWidget>

#include "platform/ui/accessibility.h"
#include "platform/ui/snack_bar.h"

namespace kestrow::platform {
namespace {

SnackBarHost* installedOn(const QWidget* widget) {
  return widget->findChild<SnackBarHost*>(QString(), Qt::FindDirectChildrenOnly);
}

}  // namespace

SnackBarHost::SnackBarHost(QWidget* content)
    : QObject(content), _content(content), _bar(new SnackBar(content)) {
  setObjectName(QStringLiteral("snackBarHost"));
  _bar->hide();
  _timeout.setSingleShot(true);
  connect(&_timeout, &QTimer::timeout, this, &SnackBarHost::hideMessage);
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
  return install(widget->window());
}

void SnackBarHost::showMessage(const QString& text, std::chrono::milliseconds duration) {
  _timeout.stop();
  _bar->setText(text);
  _place();
  _bar->raise();
  _bar->show();
  // Said at once, whatever has the focus: a message that replaces another is not shown anew, and
  // a screen reader would not otherwise read a widget that takes no focus.
  notifyAccessibility(_bar, QAccessible::Alert);
  if (duration.count() > 0) _timeout.start(duration);
}

void SnackBarHost::hideMessage() {
  _timeout.stop();
  if (!_bar->isVisibleTo(_content)) return;
  _bar->hide();
  _bar->setText(QString());
  Q_EMIT messageHidden();
}

bool SnackBarHost::isShowing() const { return _bar->isVisibleTo(_content); }

QString SnackBarHost::message() const { return isShowing() ? _bar->text() : QString(); }

bool SnackBarHost::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _content && event->type() == QEvent::Resize && isShowing()) _place();
  return QObject::eventFilter(watched, event);
}

void SnackBarHost::_place() {
  const QSize size = _bar->sizeFor(_content->width());
  const int left = (_content->width() - size.width()) / 2;
  const int top = _content->height() - bottomMargin - size.height() + SnackBar::shadowMargin;
  _bar->setGeometry(QRect(QPoint(left, top), size));
}

void showSnackBar(const QWidget* from, const QString& text, std::chrono::milliseconds duration) {
  SnackBarHost::of(from)->showMessage(text, duration);
}

}  // namespace kestrow::platform
