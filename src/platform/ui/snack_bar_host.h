#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>
#include <vector>

class QWidget;

namespace kestrow::platform {

class SnackBar;

// What a message offers to do about itself ("Undo"): pressing it runs `run` once and takes the
// message down.
struct SnackBarAction {
  QString label;
  std::function<void()> run;
};

// Shows transient messages at the bottom of one content widget, centred, one at a time: a message
// that comes while another is up waits its turn and then shows for its own whole duration, so
// none is cut short or lost. A message may name a control to keep in sight (the one that raised
// it): the bar then sits just above that control rather than over it. A page names the controls
// that no message may cover with `keepClearOf`, once, so that every message raised while they
// show leaves them in sight, whoever raises it.
//
// A page reaches the host of its window with `SnackBarHost::of(this)`:
//
//   SnackBarHost::of(this)->showMessage(tr("Settings saved."), std::chrono::seconds(4));
//
// `of` finds the host installed on the nearest widget above (the frame installs one on the
// window's content with `install`); where none is installed it makes one on the top-level window.
class SnackBarHost final : public QObject {
  Q_OBJECT

 public:
  // Distance between the container and the bottom edge of the content.
  static constexpr int bottomMargin = 16;

  // The host of `content`, made the first time. It lives as long as `content`.
  static SnackBarHost* install(QWidget* content);
  // The host of the nearest widget from `widget` upwards that has one, else that of its window.
  static SnackBarHost* of(const QWidget* widget);

  // Shows `text` for `duration` once the messages before it have had their time, and announces it
  // to assistive technologies as an alert when it shows. A duration of zero or less keeps the
  // message up until hideMessage() or the next message, which then shows at once. The bar never
  // covers `keepInSight` while that shows.
  void showMessage(const QString& text, std::chrono::milliseconds duration, const QWidget* keepInSight = nullptr,
                   SnackBarAction action = {});
  // No message covers `control` while it shows (it is forgotten when it goes): the bar then sits
  // above it, as above a message's own `keepInSight`.
  void keepClearOf(const QWidget* control);
  // Takes the shown message down; the next waiting one, if any, shows.
  void hideMessage();
  // Takes down every message with `text`, shown or waiting.
  void withdraw(const QString& text);

  bool isShowing() const;
  // The message shown, or an empty text.
  QString message() const;
  QWidget* content() const { return _content; }
  SnackBar* snackBar() const { return _bar; }

 Q_SIGNALS:
  // The message left the screen: its time ran out or hideMessage() was called. Not emitted when a
  // new message replaces it.
  void messageHidden();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Message {
    QString text;
    std::chrono::milliseconds duration;
    QPointer<const QWidget> keepInSight;
    SnackBarAction action;
  };

  explicit SnackBarHost(QWidget* content);
  void _show(Message message);
  void _place();

  QPointer<QWidget> _content;
  SnackBar* _bar;
  QTimer _timeout;
  bool _timed = false;  // whether the shown message goes by itself
  QPointer<const QWidget> _keepInSight;
  std::function<void()> _action;  // the shown message's
  std::vector<QPointer<const QWidget>> _keptClear;
  std::deque<Message> _waiting;
};

// Shorthand for SnackBarHost::of(from)->showMessage(text, duration, keepInSight).
void showSnackBar(const QWidget* from, const QString& text, std::chrono::milliseconds duration,
                  const QWidget* keepInSight = nullptr, SnackBarAction action = {});

}  // namespace kestrow::platform
