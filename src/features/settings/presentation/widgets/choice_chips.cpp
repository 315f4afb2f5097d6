/*
 * Lays out one checkable chip per label in a grid and keeps their checked states in line with a
 * single index, `_chosen`. A click first toggles the chip, then hands its index to the owner's
 * callback, and then `setChosen` is applied again to the whole set. The owner accepts a choice by
 * calling `setChosen` from within that callback; otherwise the click is undone and the earlier
 * choice shows again.
 */
#include "features/settings/presentation/widgets/choice_chips.h"

#include <QFontMetricsF>
#include <QGridLayout>
#include <QPainter>
#include <QtMath>

#include "platform/ui/button_base.h"
#include "platform/ui/material_paint.h"
#include "platform/ui/theme.h"

namespace kestrow {

// One filter chip: 32 pixels high with 8-pixel corners; outlined when not chosen, filled with the
// secondary container and led by a check mark when chosen (growing by the mark, as Material's
// filter chips do). Screen readers meet it as a check box
// with its state, named by its label.
class ChoiceChip final : public platform::ButtonBase {
 public:
  static constexpr int chipHeight = 32;
  static constexpr int padding = 12;
  static constexpr int checkPadding = 8;
  static constexpr int checkPixels = 18;
  static constexpr int checkGap = 6;

  explicit ChoiceChip(const QString& label, QWidget* parent) : ButtonBase(parent) {
    setText(label);
    setAccessibleName(label);
    setCheckable(true);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    // The size hint depends on the checked state, so the layout has to ask for it again on a
    // toggle; otherwise a newly chosen chip would keep its narrower width and cut its label.
    connect(this, &QAbstractButton::toggled, this, [this] { updateGeometry(); });
  }

  QSize sizeHint() const override {
    const QFontMetricsF metrics(platform::Theme::current().text.labelLarge.font());
    // The text starts at 8 + 18 + 6 = 32 pixels when chosen and at 12 when not, so choosing a chip
    // widens it by 20.
    const int lead = isChecked() ? checkPadding + checkPixels + checkGap : padding;
    // The extra 8 pixels leave 4 above and below the painted shape; they part the rows, as the
    // grid's own vertical spacing is 0.
    return {lead + qCeil(metrics.horizontalAdvance(text())) + padding, chipHeight + 8};
  }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    const auto& theme = platform::Theme::current();
    namespace material = platform::material;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1-pixel outline on whole pixels: at a height of 40 the shape
    // runs from 4.5 to 35.5.
    const QRectF area(0.5, (height() - chipHeight) / 2.0 + 0.5, width() - 1.0, chipHeight - 1.0);
    const QPainterPath shape = material::roundedRect(area, 8);
    const QColor onSurface = platform::toQColor(theme.colours.onSurface);
    QColor content = isChecked() ? platform::toQColor(theme.colours.onSecondaryContainer)
                                 : platform::toQColor(theme.colours.onSurfaceVariant);
    if (!isEnabled()) content = material::withOpacity(onSurface, material::disabledContentOpacity);
    if (isChecked()) {
      painter.fillPath(shape, isEnabled()
                                  ? platform::toQColor(theme.colours.secondaryContainer)
                                  : material::withOpacity(onSurface, material::disabledContainerOpacity));
    } else {
      painter.setPen(QPen(isEnabled() ? platform::toQColor(theme.colours.outline)
                                      : material::withOpacity(onSurface, material::disabledContainerOpacity),
                          1));
      painter.drawPath(shape);
    }
    material::paintStateLayer(painter, shape, content, stateOpacity());
    if (showsFocusRing()) material::paintFocusRing(painter, shape, platform::toQColor(theme.colours.primary));
    // The text offset has to agree with the lead in `sizeHint`, or the label no longer fits the
    // width asked for.
    qreal x = padding;
    if (isChecked()) {
      material::paintIcon(
          painter, QRectF(checkPadding, area.center().y() - checkPixels / 2.0, checkPixels, checkPixels),
          QStringLiteral("check"), checkPixels, content);
      x = checkPadding + checkPixels + checkGap;
    }
    painter.setFont(theme.text.labelLarge.font());
    painter.setPen(content);
    painter.drawText(QRectF(x, area.top(), width() - x, area.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     text());
  }
};

ChoiceChips::ChoiceChips(const QStringList& labels, std::function<void(int)> onChosen, int columns,
                         QWidget* parent)
    : QWidget(parent), _onChosen(std::move(onChosen)) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(0);
  for (int index = 0; index < labels.size(); ++index) {
    auto* chip = new ChoiceChip(labels[index], this);
    chip->setObjectName(QStringLiteral("choiceChip%1").arg(index));
    // With 3 columns, index 4 lands in row 1, column 1. `columns` must be at least 1, as it is the
    // divisor.
    grid->addWidget(chip, index / columns, index % columns);
    _chips.push_back(chip);
    // `clicked` comes from a press and not from `setChecked`, so `setChosen` can run inside the
    // callback without reporting again.
    connect(chip, &QAbstractButton::clicked, this, [this, index] {
      _onChosen(index);
      // The chip has toggled itself; all of them show what the owner decided.
      setChosen(_chosen);
    });
  }
  // This empty column after the last one takes the spare width, so the chips stay at the left
  // instead of stretching.
  grid->setColumnStretch(columns, 1);
}

// An index that matches no chip, such as -1, unchecks them all and is still stored as given.
void ChoiceChips::setChosen(int index) {
  _chosen = index;
  for (int at = 0; at < static_cast<int>(_chips.size()); ++at) _chips[at]->setChecked(at == index);
}

QWidget* ChoiceChips::chip(int index) const {
  return index >= 0 && index < static_cast<int>(_chips.size()) ? _chips[index] : nullptr;
}

}  // namespace kestrow
