#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

#include "platform/ui/theme.h"

class QHBoxLayout;

namespace kestrow::platform {

class IconButton;
class Navigator;

// The Material small top app bar: a 64-pixel row with the page title and, when the page can go
// back, a back control ("arrow_back", object name "backButton") at its start. The control shows
// only while the navigator above the bar can pop, and pressing it pops. Trailing widgets (actions)
// may be added at the end. The bar has no background of its own: the page shows through.
class AppBar final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int barHeight = 64;

  explicit AppBar(const QString& title = {}, QWidget* parent = nullptr);

  void setTitle(const QString& title);
  const QString& title() const { return _title; }

  // The title's text style; by default the theme's titleLarge.
  void setTitleStyle(std::optional<TextStyle> style);

  // Adds `widget` at the end of the bar, after the title.
  void addTrailingWidget(QWidget* widget);

  IconButton* backButton() const { return _back; }

  // Escape and Alt+Left on `page` go back as the back control does, and only while it shows; they
  // work only while `page` shows.
  void addBackKeys(QWidget* page);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void _updateBackControl();
  TextStyle _titleStyle() const;
  int _titleStart() const;

  QString _title;
  std::optional<TextStyle> _style;
  IconButton* _back;
  QHBoxLayout* _trailing;
  QPointer<Navigator> _navigator;
};

}  // namespace kestrow::platform
