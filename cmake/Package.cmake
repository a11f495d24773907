# The Debian package, made by CPack from the install rules: one list of what
# gets installed, for `cmake --install` and the package alike.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME growth)
set(CPACK_PACKAGE_VENDOR "growth with increasing returns")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "animates growth with increasing returns on a grid of cells")
set(CPACK_PACKAGE_DESCRIPTION
    "Every cell of a square grid holds a real state; twice a second each state becomes the state divided by the mean \
of all states, raised to the power alpha, and the grid is repainted. Editing alpha pauses the animation, re-start \
resumes it, new setup draws new random states.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "growth maintainers <maintainers@increasingreturns.org>")
# Depends: the shared libraries the program links, found by dpkg-shlibdeps,
# and what it loads at run time without linking it: Qt's Wayland platform
# plugin (X11's comes with libqt6gui6, which it links) and the free Tahoma
# the window is designed for.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-wayland, fonts-wine")
include(CPack)
