# The Debian package, made by CPack from the install rules: one list of what
# gets installed, for `cmake --install` and the package alike.
include(GNUInstallDirs)
set(GROWTH_MAINTAINER "growth maintainers <maintainers@increasingreturns.org>")

# What Debian keeps beside every package: the licence in its machine-readable
# form and the history of releases as a Debian changelog (made from NEWS),
# compressed without a name or a time in the header.
set(growth_changelog ${CMAKE_BINARY_DIR}/packaging/changelog)
add_custom_command(OUTPUT ${growth_changelog}.gz
                   COMMAND ${CMAKE_COMMAND} -DNEWS=${PROJECT_SOURCE_DIR}/NEWS -DOUTPUT=${growth_changelog}
                           "-DMAINTAINER=${GROWTH_MAINTAINER}" -P ${PROJECT_SOURCE_DIR}/cmake/DebianChangelog.cmake
                   COMMAND sh -c "gzip -9nc '${growth_changelog}' > '${growth_changelog}.gz'"
                   DEPENDS ${PROJECT_SOURCE_DIR}/NEWS ${PROJECT_SOURCE_DIR}/cmake/DebianChangelog.cmake
                           ${PROJECT_SOURCE_DIR}/cmake/ReleaseNews.cmake
                   VERBATIM)
add_custom_target(changelog ALL DEPENDS ${growth_changelog}.gz)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright ${growth_changelog}.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME growth)
set(CPACK_PACKAGE_VENDOR "growth with increasing returns")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "animates growth with increasing returns on a grid of cells")
# The long description, wrapped as dpkg shows it; CPack puts the summary
# above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A window shows a square grid of 20 x 20 cells, each holding a real state
drawn at random. Twice a second every state becomes the state divided by
the mean of all states, raised to the power alpha, and the grid is
repainted: greys by state, green outlines, red for states above 255. A
label counts the steps. Editing alpha pauses the animation, re-start
resumes it, new setup draws new random states.
.
Alpha is read with the decimal separator of the regional settings: the
designed 1,9 means 1.9 under a comma locale such as de_DE.UTF-8. Under a
point locale such as C.UTF-8 or en_US.UTF-8 every step reports 1,9 as not
a number; type 1.9 into the alpha box and press re-start.
.
The program runs natively on X11 and on Wayland.
.
growth-batch runs the same model headless: sweeps over alpha, grid sizes
and seeds, in parallel, with measures of concentration recorded into CSV
tables that are the same bytes on every machine.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${GROWTH_MAINTAINER}")
# The programs go into the package stripped as Debian strips programs; their
# debug information is kept beside the package (see StripForPackage.cmake).
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/StripForPackage.cmake)
set(CPACK_GROWTH_STRIP ${CMAKE_STRIP})
set(CPACK_GROWTH_OBJCOPY ${CMAKE_OBJCOPY})
set(CPACK_GROWTH_DEBUG_FILE ${CMAKE_BINARY_DIR}/growth.debug)
# Lintian's spelling check reads machine code too: see the file's comment.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME growth)
# Depends: the shared libraries the program links, found by dpkg-shlibdeps;
# with them it starts on X11, and on a Wayland desktop through XWayland.
# Recommends: what it loads at run time when it is there, and goes without
# otherwise: Qt's Wayland platform plugin (native Wayland; it brings QtQuick
# and the compositor libraries along) and the free Tahoma the window is
# designed for (the desktop's sans-serif font stands in).
# A cross-built package names its Depends itself (GROWTH_PACKAGE_DEPENDS,
# found by scripts/package.sh) and its architecture.
if(GROWTH_PACKAGE_DEPENDS)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${GROWTH_PACKAGE_DEPENDS}")
else()
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, fonts-wine")
include(CPack)
