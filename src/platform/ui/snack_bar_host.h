#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>

class QWidget;

namespace kestrow::platform {

class SnackBar;

// Shows transient messages at the bottom of one content widget, centred, one at a time: a new
// message replaces the one on screen at once and restarts the clock.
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

  // Shows `text` for `duration`, replacing whatever is shown, and announces it to assistive
  // technologies as an alert. A duration of zero or less keeps the message up until the next one
  // or hideMessage().
  void showMessage(const QString& text, std::chrono::milliseconds duration);
  void hideMessage();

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
  explicit SnackBarHost(QWidget* content);
  void _place();

  QPointer<QWidget> _content;
  SnackBar* _bar;
  QTimer _timeout;
};

// Shorthand for SnackBarHost::of(from)->showMessage(text, duration).
void showSnackBar(const QWidget* from, const QString& text, std::chrono::milliseconds duration);

}  // namespace kestrow::platform
