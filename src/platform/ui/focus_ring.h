#pragma once

#include <Qt>

namespace kestrow::platform {

// When a control of the kit draws its focus ring: only while it has focus that the keyboard gave
// it, so the ring helps find the focus by keyboard and never lingers after a click.
//
// - Tab, Shift+Tab and a shortcut bring a ring; a press of the pointer (or a popup) brings none.
// - Focus the program moves (a page that opens, a dialog that comes or goes) follows the input the
//   user last gave: a ring after a key, none after a click or a touch.
// - The window coming back to the front returns the focus as it was, ring or not.
// - A press of the pointer on the control takes the ring away while it keeps the focus.
//
// Each control keeps one and tells it what happened.
class FocusRing {
 public:
  FocusRing();

  void focusIn(Qt::FocusReason reason);
  void pointerPressed() { _fromKeyboard = false; }
  // Whether the ring shows, for a control that `hasFocus`.
  bool shows(bool hasFocus) const { return hasFocus && _fromKeyboard; }

  // Whether the last input the user gave anywhere in the application was a key, rather than a
  // press of a pointer or a touch; false before any input.
  static bool keyboardInUse();

 private:
  bool _fromKeyboard = false;
};

}  // namespace kestrow::platform
