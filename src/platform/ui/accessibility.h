#pragma once

#include <QAccessible>

class QObject;

namespace kestrow::platform {

// The kit's widgets paint their own faces, so what a screen reader would learn from a stock widget
// (a push button's role, a label's words) has to be said for them. This registers, once per
// process, the interfaces assistive technologies are given for them:
//
// - every ButtonBase (filled, outlined and icon buttons, the switch, the checkbox): a button, or a
//   check box with its checked state while it is checkable. Its name is its accessible name, else
//   its label, else its tooltip, so a visible label is always what is read. Pressing or toggling it
//   through the interface is a click, so it reaches the same handlers a mouse or the keyboard does.
// - SnackBar: a notification named by its message (the host announces each message it shows).
// - Card: a grouping; a screen names the cards that stand for a part of it.
// - AppBar: a tool bar named by the page title it shows.
// - CircularProgressIndicator: a progress bar that is busy while it turns.
//
// The kit's constructors call it, so the interfaces are in place before anyone asks for one.
void installKitAccessibility();

// Tells assistive technologies that `type` happened to `object` (an alert, a changed name or
// description); for events that carry a value, make the matching QAccessibleEvent subclass.
void notifyAccessibility(QObject* object, QAccessible::Event type);

}  // namespace kestrow::platform
