# What `cmake --install` lays out, and the Debian package CPack makes of it (tools/package.sh).
#
# One application id names the desktop entry, the icon, the AppStream component and the id the
# program gives the desktop (Wayland's app id), so that docks and software centres tie them together.
include(GNUInstallDirs)

set(_kestrow_icon_sizes 16 24 32 48 64 128 256 512)

# The fonts, the bell and the window icon are compiled in: the executable is all the program needs.
install(TARGETS kestrow RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/assets/desktop/${KESTROW_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/assets/desktop/${KESTROW_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/${KESTROW_APP_ID}.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size IN LISTS _kestrow_icon_sizes)
  install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/${size}x${size}/${KESTROW_APP_ID}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The Debian package. dpkg-shlibdeps finds the libraries the executable links (Qt, QCoro, the C++
# runtime); what is opened at run time it cannot see, so it is named here: the platform plugins
# (only recommended by Qt's GUI library), and the sound libraries, which the player opens when a
# session first needs the bell.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrow)
set(CPACK_PACKAGE_VENDOR "The Kestrow developers")
set(CPACK_PACKAGE_CONTACT "The Kestrow developers <kestrow@example.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://github.com/kestrow/kestrow")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "focus timer that splits your time into focus and break phases")
# Lines of the control file's long description stay under 80 characters.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Say how many minutes you have, and Kestrow splits them into focus and break"
  "phases. Each phase counts down on a ring against the wall clock, and a bell"
  "rings at every change, with a desktop notification that can silence it.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qt6-qpa-plugins, libpulse0, libmpg123-0, libsndfile1 (>= 1.1)")
include(CPack)
