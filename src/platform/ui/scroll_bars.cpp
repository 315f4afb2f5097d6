/*
 * Builds one style sheet from the current theme's colours and sets it on both scroll bars of an
 * area. The colours are written in as text, so a later change of theme needs another call.
 */
#include "platform/ui/scroll_bars.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QScrollBar>

#include "platform/ui/theme.h"

namespace kestrow::platform {
namespace {

// Drops the alpha byte and gives the "#rrggbb" form that style sheets read: 0xFF102030 becomes
// "#102030".
QString rgb(std::uint32_t argb) { return QColor::fromRgb(argb).name(QColor::HexRgb); }

}  // namespace

void applyScrollBarStyle(QAbstractScrollArea* area) {
  const auto& colours = Theme::current().colours;
  // The 32-pixel minimum keeps the thumb easy to grab when the page is far longer than the view.
  const QString sheet =
      QStringLiteral(
          "QScrollBar { background: transparent; border: none; margin: 2px; }"
          "QScrollBar:vertical { width: 12px; }"
          "QScrollBar:horizontal { height: 12px; }"
          "QScrollBar::handle { background: %1; border-radius: 4px; }"
          "QScrollBar::handle:vertical { min-height: 32px; }"
          "QScrollBar::handle:horizontal { min-width: 32px; }"
          "QScrollBar::handle:hover, QScrollBar::handle:pressed { background: %2; }"
          "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; }"
          "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }")
          .arg(rgb(colours.outline), rgb(colours.onSurfaceVariant));
  // Set on the bars, not the area, so the sheet does not cascade to the page inside.
  area->verticalScrollBar()->setStyleSheet(sheet);
  area->horizontalScrollBar()->setStyleSheet(sheet);
}

}  // namespace kestrow::platform
