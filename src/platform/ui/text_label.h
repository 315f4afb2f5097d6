#pragma once

#include <QLabel>

#include "platform/ui/theme.h"

class QTextLayout;

namespace kestrow::platform {

// A plain-text label drawn in a text style, line height included: every line takes the style's
// line height, its glyphs centred in it, so wrapped and multi-line texts are spaced as the type
// scale says rather than by the font's own tighter spacing. text(), alignment and word wrap are
// QLabel's, so screens, tests and the accessibility tree treat it as any label.
class TextLabel : public QLabel {
  Q_OBJECT

 public:
  explicit TextLabel(QWidget* parent = nullptr);
  explicit TextLabel(const QString& text, QWidget* parent = nullptr);

  // The style's font, colour and line height.
  void setTextStyle(const TextStyle& style);
  qreal lineHeight() const { return _lineHeight; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Lays the text out in `width` pixels and returns the height of its lines.
  qreal _layOut(QTextLayout& layout, qreal width) const;
  QMargins _margins() const;

  qreal _lineHeight = 0;
};

}  // namespace kestrow::platform
