#pragma once

#include <QString>
#include <QWidget>

class QAbstractButton;

namespace kestrow::platform {

class OutlinedButton;

// The Material snack bar itself: a short message on an inverse-surface container with 4-pixel
// corners and a soft elevation shadow, and at most one action ("Undo") at its end. Without an
// action it lets the pointer through; with one, the action takes presses, Tab reaches it and it
// is its own accessible button. It is placed by its SnackBarHost; screens do not make one
// directly.
class SnackBar final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int minimumWidth = 344;
  static constexpr int maximumWidth = 600;
  static constexpr int singleLineHeight = 48;
  // Room around the container for the shadow; part of the widget's geometry.
  static constexpr int shadowMargin = 6;

  explicit SnackBar(QWidget* parent = nullptr);

  void setText(const QString& text);
  const QString& text() const { return _text; }

  // The action's label, or an empty text for none.
  void setAction(const QString& label);
  QString action() const;
  QAbstractButton* actionButton() const;

  // The widget's size, shadow included, when at most `availableWidth` pixels are free.
  QSize sizeFor(int availableWidth) const;
  QSize sizeHint() const override { return sizeFor(maximumWidth + 2 * shadowMargin); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 Q_SIGNALS:
  void actionTriggered();

 private:
  int _actionWidth() const;

  QString _text;
  OutlinedButton* _action;
};

}  // namespace kestrow::platform
