#include "platform/ui/text_label.h"

#include <QPainter>
#include <QTextLayout>

#include <cmath>
#include <limits>

namespace kestrow::platform {

TextLabel::TextLabel(QWidget* parent) : TextLabel(QString(), parent) {}

TextLabel::TextLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  // Always plain: a stored or typed value shown here is never read as markup.
  setTextFormat(Qt::PlainText);
  _lineHeight = QFontMetricsF(font()).lineSpacing();
}

void TextLabel::setTextStyle(const TextStyle& style) {
  setFont(style.font());
  QPalette colours = palette();
  colours.setColor(QPalette::WindowText, style.colour);
  colours.setColor(QPalette::Text, style.colour);
  setPalette(colours);
  _lineHeight = style.lineHeight() > 0 ? style.lineHeight() : QFontMetricsF(font()).lineSpacing();
  updateGeometry();
  update();
}

QMargins TextLabel::_margins() const {
  const int extra = margin();
  return contentsMargins() + QMargins(extra, extra, extra, extra);
}

qreal TextLabel::_layOut(QTextLayout& layout, qreal width) const {
  QString shown = text();
  shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
  layout.setText(shown);
  layout.setFont(font());
  QTextOption option(alignment() & Qt::AlignHorizontal_Mask);
  option.setWrapMode(wordWrap() ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::ManualWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  qreal top = 0;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    // The glyphs sit in the middle of the line's height, the leading split above and below.
    line.setPosition(QPointF(0, top + (_lineHeight - (line.ascent() + line.descent())) / 2));
    top += _lineHeight;
  }
  layout.endLayout();
  return top;
}

int TextLabel::heightForWidth(int width) const {
  const QMargins margins = _margins();
  QTextLayout layout;
  const qreal height = _layOut(layout, std::max(0, width - margins.left() - margins.right()));
  return static_cast<int>(std::ceil(height)) + margins.top() + margins.bottom();
}

QSize TextLabel::sizeHint() const {
  const QMargins margins = _margins();
  int width = 0;
  if (wordWrap()) {
    // Where a wrapped text breaks is QLabel's choice; only the height follows the line height.
    width = QLabel::sizeHint().width();
  } else {
    QTextLayout layout;
    _layOut(layout, std::numeric_limits<int>::max() / 4);
    qreal widest = 0;
    for (int i = 0; i < layout.lineCount(); ++i)
      widest = std::max(widest, layout.lineAt(i).naturalTextWidth());
    width = static_cast<int>(std::ceil(widest)) + margins.left() + margins.right();
  }
  return {width, heightForWidth(width)};
}

QSize TextLabel::minimumSizeHint() const {
  if (!wordWrap()) return sizeHint();
  // As QLabel: as narrow as the longest word, as low as the text unwrapped; layouts that know the
  // width ask heightForWidth for the real height.
  const int unwrapped = heightForWidth(std::numeric_limits<int>::max() / 4);
  return {QLabel::minimumSizeHint().width(), std::min(unwrapped, sizeHint().height())};
}

void TextLabel::paintEvent(QPaintEvent*) {
  const QRect area = contentsRect().marginsRemoved(QMargins(margin(), margin(), margin(), margin()));
  QTextLayout layout;
  const qreal height = _layOut(layout, area.width());
  qreal top = area.top();
  if (alignment() & Qt::AlignVCenter) {
    top += (area.height() - height) / 2;
  } else if (alignment() & Qt::AlignBottom) {
    top += area.height() - height;
  }
  QPainter painter(this);
  painter.setPen(palette().color(foregroundRole()));
  layout.draw(&painter, QPointF(area.left(), top));
}

}  // namespace kestrow::platform
