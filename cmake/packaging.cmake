# The packages users install, made by cpack (scripts/package.sh): on Linux a Debian package of
# what `cmake --install` puts on a desktop; on Windows a zip of the executable, the licence and a
# short README.txt.
set(CPACK_STRIP_FILES ON)

if(WIN32)
  configure_file(dist/windows/README.txt.in README.txt @ONLY NEWLINE_STYLE CRLF)
  install(TARGETS Mistrel RUNTIME DESTINATION .)
  install(FILES LICENSE ${CMAKE_CURRENT_BINARY_DIR}/README.txt DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME Mistrel-${PROJECT_VERSION}-win32)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME mistrel)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Mistrel developers <dev@mistrel.invalid>")
  set(CPACK_DEBIAN_PACKAGE_SECTION x11)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "show the separate movement of several mice")
  # What the program links, found by dpkg-shlibdeps, and what its Wayland window loads at run
  # time: the window frame library's plugin, and a cursor theme (libwayland-cursor has an arrow
  # of its own where none is installed).
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libdecor-0-plugin-1-cairo | libdecor-0-plugin-1")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "adwaita-icon-theme | dmz-cursor-theme")
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "The system merges all mice into one pointer. Mistrel reads each mouse's own
raw motion and draws up to three tracks in their own colours in one window,
while the ordinary pointer keeps working. Every mouse packet is shown as a line
of text in the window and written to the file log.txt.
.
On Wayland desktops Mistrel opens its own window on the compositor and reads
the mice from the kernel's event devices, or else from the compositor's seats.
The package's udev rule gives the user at the seat access to mice, and to
nothing else: not to keyboards.")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/dist/debian/postinst ${PROJECT_SOURCE_DIR}/dist/debian/postrm)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endif()
include(CPack)
