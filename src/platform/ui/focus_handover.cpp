/*
 * Moves the keyboard focus from a control about to go away to its successor. Call it while the
 * leaving control still holds the focus, since the ring's state is read from the focused widget.
 */
#include "platform/ui/focus_handover.h"

#include <QApplication>

#include "platform/ui/button_base.h"
#include "platform/ui/numeric_field.h"

namespace kestrow::platform {

std::optional<Qt::FocusReason> focusToHandOver(const QWidget* leaving) {
  const QWidget* focused = QApplication::focusWidget();
  if (leaving == nullptr || focused == nullptr || (focused != leaving && !leaving->isAncestorOf(focused))) {
    return std::nullopt;
  }
  // A focused widget of any other kind counts as showing no ring.
  bool ring = false;
  if (const auto* button = qobject_cast<const ButtonBase*>(focused)) ring = button->showsFocusRing();
  if (const auto* field = qobject_cast<const NumericField*>(focused)) ring = field->showsFocusRing();
  return ring ? Qt::TabFocusReason : Qt::MouseFocusReason;
}

bool handFocusOver(const QWidget* leaving, QWidget* successor) {
  if (successor == nullptr || !successor->isVisible()) return false;
  const auto reason = focusToHandOver(leaving);
  if (!reason) return false;
  successor->setFocus(*reason);
  // setFocus() can be without effect, as on a disabled widget, so the outcome is read back.
  return successor->hasFocus();
}

}  // namespace kestrow::platform
