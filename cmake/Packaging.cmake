# The Debian packages: `cpack -G DEB` in a release build directory configured
# with -DCARROWBY_DEBIAN=ON makes carrowby_<version>_<arch>.deb (the game,
# its resource tree and its desktop files) and carrowby-tools_<version>_<arch>.deb
# (carrowby-sim, carrowby-solve, qz7img and qz7pack), installing under /usr, with their
# run-time dependencies worked out from the installed programs by
# dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME carrowby)
set(CPACK_PACKAGE_VENDOR "The Carrowby developers")
set(CPACK_PACKAGE_CONTACT "The Carrowby developers <carrowby@users.noreply.github.com>")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game tools)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The first packaging of this upstream version (app/share/changelog.Debian).
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SOURCE carrowby)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${CARROWBY_HOMEPAGE})

set(CPACK_DEBIAN_GAME_PACKAGE_NAME carrowby)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
set(CPACK_DEBIAN_GAME_DESCRIPTION
    "Five Hundred card game against three computer players
Carrowby is a card game of Five Hundred for one player: you and your computer
partner against two computer opponents, with bidding, a kitty, misere and the
usual rule variations. It plays in a window or full screen.")
set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME carrowby-tools)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_TOOLS_DESCRIPTION
    "tools of the Carrowby card game: simulator, solver, pictures, packages
carrowby-sim plays whole games of Five Hundred headless with the computer
rules of Carrowby in every seat and checks every step against the rules;
carrowby-solve works out the double-dummy tricks of a position.
qz7img reads pictures with the game library's readers and converts them to
BMP; qz7pack makes, lists and unpacks the library's data packages and
compressed files.")
include(CPack)
