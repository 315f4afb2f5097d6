#pragma once

#include <QColor>
#include <QCoro/QCoroTask>
#include <QSize>

#include <functional>
#include <optional>

namespace kestrow::platform {

enum class TitleBarStyle {
  normal,
  // No title bar; the application draws its own window buttons, which stay visible.
  hidden,
};

// How the main window opens. An option left unset keeps what the window has.
struct WindowOptions {
  std::optional<QSize> size{};
  // Centred in the usable area of the screen under the pointer, else of the primary screen. Not on
  // Wayland, where the compositor places every window and a program's own place is ignored.
  std::optional<bool> center{};
  std::optional<QSize> minimumSize{};
  std::optional<QColor> backgroundColor{};
  std::optional<TitleBarStyle> titleBarStyle{};

  bool operator==(const WindowOptions&) const = default;
};

// The application's one top-level window, as the desktop manages it.
class WindowManager {
 public:
  using ReadyCallback = std::function<QCoro::Task<>()>;

  virtual ~WindowManager() = default;

  // Prepares the manager; called once at start-up, before anything else is done with the window.
  virtual QCoro::Task<> ensureInitialized() = 0;

  // Waits until the window can be shown, applies `options` (a window the desktop would open
  // maximised, full-screen or minimised is made a normal window first) and completes; then starts
  // `onReady` without waiting for it. A failure of `onReady` is reported, not thrown.
  virtual QCoro::Task<> waitUntilReadyToShow(WindowOptions options, ReadyCallback onReady) = 0;

  // Shows the window as the active window, restoring it first if it is minimised.
  virtual QCoro::Task<> show() = 0;

  // Gives the window the keyboard focus.
  virtual QCoro::Task<> focus() = 0;
};

}  // namespace kestrow::platform
