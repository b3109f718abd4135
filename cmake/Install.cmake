# Installation into the freedesktop places (cmake --install) and the Debian package
# (cpack -G DEB): the viewer, the CLI, the help manual, a desktop entry,
# an icon and the shared-MIME-info type of .rcb files.
include(GNUInstallDirs)

install(TARGETS rowcrate-viewer RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET rowcrate)
  install(TARGETS rowcrate RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
# The user manual goes where the viewer looks for it: ../share/rowcrate-viewer/help from bin/.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/help/ DESTINATION ${CMAKE_INSTALL_DATADIR}/rowcrate-viewer/help)
set(ROWCRATE_PACKAGING ${CMAKE_SOURCE_DIR}/packaging/linux)
install(FILES ${ROWCRATE_PACKAGING}/rowcrate-viewer.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ROWCRATE_PACKAGING}/rowcrate-viewer.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${ROWCRATE_PACKAGING}/rowcrate-viewer.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)

set(CPACK_PACKAGE_NAME rowcrate-viewer)
set(CPACK_PACKAGE_VENDOR "Rowcrate")
set(CPACK_PACKAGE_CONTACT "Rowcrate maintainers <maintainers@rowcrate.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop viewer for Rowcrate packages (.rcb)")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# Library dependencies come from dpkg-shlibdeps; the desktop database, the MIME database and
# the icon cache are refreshed by their packages' dpkg triggers.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils, xdg-utils")
set(CPACK_GENERATOR DEB)
include(CPack)
