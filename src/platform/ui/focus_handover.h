#pragma once

#include <QWidget>

#include <optional>

namespace kestrow::platform {

// A control that goes away while it holds the keyboard focus (hidden, or taken out with its
// panel) would leave the desktop to pass the focus on to the next control in the window, often a
// window button, where the next Space acts on the window instead of the page. Its owner gives the
// focus to the control that takes its place instead, before it goes.

// When the focus is on `leaving` or inside it, the reason to give its successor: one that shows
// the focus ring if the focused control showed it, one that does not otherwise. Nothing when the
// focus is elsewhere.
std::optional<Qt::FocusReason> focusToHandOver(const QWidget* leaving);

// Gives `successor` the focus that `leaving` holds, as it came; does nothing when `leaving` holds
// none or `successor` cannot take it (absent or hidden). Returns whether the focus moved.
bool handFocusOver(const QWidget* leaving, QWidget* successor);

}  // namespace kestrow::platform
