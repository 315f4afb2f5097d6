#pragma once

#include <QDBusConnection>
#include <QString>

#include "platform/ui/file_dialog.h"

class QWidget;

namespace kestrow::platform {

// What the desktop's file chooser portal (org.freedesktop.portal.FileChooser) answered.
struct PortalAnswer {
  enum class Kind {
    chosen,      // `path` is the local file the user picked
    cancelled,   // the user left the dialog without picking (Cancel, Escape, closing it)
    unavailable  // no portal answered (`why` says what happened): ask some other way
  };
  Kind kind = Kind::unavailable;
  QString path;
  QString why;
};

// How the portal names `parent`'s window, so that its dialog stands over it: "x11:" and the
// window's id in hexadecimal on X11, and nothing elsewhere (a Wayland window has no name another
// process could use without an exported handle).
QString portalParentWindow(const QWidget* parent);

// Asks the portal on `bus` where to save: SaveFile with the request's title, its file name as the
// name to start from and its folder as the folder (in bytes, ending in a NUL, as the portal
// takes paths), and its filter; then waits for the Response of the request the call made, while
// the event loop goes on. Unavailable when the bus has no portal or no file chooser behind it,
// when the call fails, and when the portal goes away before it answers.
PortalAnswer saveFileThroughPortal(const QDBusConnection& bus, const QString& parentWindow,
                                   const SaveFileRequest& request);

// Asks the same portal which one existing file to open: OpenFile with the request's title, its
// folder to start in (startFolder() where it does not exist) and its filter, answered as above.
PortalAnswer openFileThroughPortal(const QDBusConnection& bus, const QString& parentWindow,
                                   const OpenFileRequest& request);

}  // namespace kestrow::platform
