#pragma once

#include <QPointer>
#include <QWidget>

namespace kestrow::platform {

class Card;

// What the kit's dialogs over a page have in common: a scrim over the whole of the host that
// follows its size, and a card in its middle. While it shows, the page under it waits for the
// answer: presses and scrolls on the scrim stop there, Escape is the dialog's (it cancels) and never
// the page's "back", and once withdrawn the focus goes back where it was before the dialog came.
// A dialog lays its own items out in card() and calls withdraw() when answered.
class ModalScrim : public QWidget {
  Q_OBJECT

 public:
  static constexpr int maximumCardWidth = 420;

 protected:
  explicit ModalScrim(QWidget* host);

  Card* card() const { return _card; }
  // Covers the host and comes to the front.
  void showOverHost();
  // Hides it and hands the focus back to the widget that had it before the dialog showed.
  void withdraw();
  // Escape: the dialog leaves everything as it was.
  virtual void cancel() = 0;

  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _place();

  Card* _card;
  QPointer<QWidget> _focusBefore;
};

}  // namespace kestrow::platform
