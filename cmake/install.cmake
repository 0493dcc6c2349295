# `cmake --install` and `cpack` (a .deb) in the Debian games layout:
#   games/trapfall, games/trapfall-backend
#   share/games/trapfall/resources/...      the designer data
#   share/games/trapfall/fonts/             the two DejaVu faces the game draws with
#   share/applications/trapfall.desktop, share/icons/hicolor/scalable/apps/trapfall.svg
#   share/man/man6/trapfall.6.gz
install(TARGETS trapfall trapfall-backend RUNTIME DESTINATION ${TRAPFALL_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/ DESTINATION ${TRAPFALL_INSTALL_DATADIR}/resources)
install(FILES ${TRAPFALL_SYSTEM_FONT_DIR}/DejaVuSans.ttf ${TRAPFALL_SYSTEM_FONT_DIR}/DejaVuSans-Bold.ttf
        DESTINATION ${TRAPFALL_INSTALL_DATADIR}/fonts)
if(EXISTS /usr/share/doc/fonts-dejavu-core/copyright)
  install(FILES /usr/share/doc/fonts-dejavu-core/copyright DESTINATION ${TRAPFALL_INSTALL_DATADIR}/fonts
          RENAME COPYRIGHT)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/packaging/trapfall.desktop DESTINATION share/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/trapfall.svg DESTINATION share/icons/hicolor/scalable/apps)

# The man page names the package's data folder.
set(TRAPFALL_PACKAGE_PREFIX /usr CACHE PATH "The install prefix of the .deb")
set(VERSION ${PROJECT_VERSION})
set(DATADIR ${TRAPFALL_PACKAGE_PREFIX}/${TRAPFALL_INSTALL_DATADIR})
configure_file(${PROJECT_SOURCE_DIR}/packaging/trapfall.6 ${PROJECT_BINARY_DIR}/packaging/trapfall.6 @ONLY)
find_program(GZIP gzip)
if(GZIP)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/packaging/trapfall.6.gz
                     COMMAND ${GZIP} -9nkf ${PROJECT_BINARY_DIR}/packaging/trapfall.6
                     DEPENDS ${PROJECT_BINARY_DIR}/packaging/trapfall.6 VERBATIM)
  add_custom_target(man_page ALL DEPENDS ${PROJECT_BINARY_DIR}/packaging/trapfall.6.gz)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/trapfall.6.gz DESTINATION share/man/man6)
else()
  install(FILES ${PROJECT_BINARY_DIR}/packaging/trapfall.6 DESTINATION share/man/man6)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME trapfall)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "casual 3D trap game: chibis tumble as ragdolls through your traps")
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
       "Little chibis climb a route up the level, let go at the top and tumble down as ragdolls\n"
       "through a field of traps that you buy, place, turn and sell. Every hit pays money; when every\n"
       "chibi of the last wave is gone the level is won. Plays with the mouse as the finger, in a\n"
       "portrait window, or headless with the built-in player.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${TRAPFALL_PACKAGE_PREFIX})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Trapfall developers <developers@trapfall.invalid>" CACHE STRING
    "The package's maintainer field")
set(CPACK_STRIP_FILES ON)
# The libraries linked in are found by dpkg-shlibdeps; those opened by name while the game runs are
# named here: the window, sound and input library, the display, OpenGL (desktop and ES, through
# EGL) and the network.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-2.0-0, libx11-6, libgl1, libegl1, libgles2, libcurl4")
# Mesa's drivers draw where the machine has no GL driver of its own; store links open in the browser.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xdg-utils")
include(CPack)

if(TRAPFALL_TESTS)
  add_test(NAME install_runs_outside_the_checkout
           COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR} -DBINDIR=${TRAPFALL_INSTALL_BINDIR}
                   -DDATADIR=${TRAPFALL_INSTALL_DATADIR} -P ${PROJECT_SOURCE_DIR}/cmake/install_test.cmake)
  set_tests_properties(install_runs_outside_the_checkout PROPERTIES TIMEOUT 300)
  find_program(DPKG_DEB dpkg-deb)
  find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(DPKG_DEB AND DPKG_SHLIBDEPS)
    add_test(NAME deb_package_runs_unpacked
             COMMAND ${CMAKE_COMMAND} -DCPACK=${CMAKE_CPACK_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR}
                     -DBINDIR=${TRAPFALL_INSTALL_BINDIR} -DPREFIX=${TRAPFALL_PACKAGE_PREFIX} -P ${PROJECT_SOURCE_DIR}/cmake/deb_test.cmake)
    set_tests_properties(deb_package_runs_unpacked PROPERTIES TIMEOUT 300)
  endif()
endif()
