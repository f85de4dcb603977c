# The Debian package: `cpack -G DEB` in a release build directory makes
# carrowby_<version>_<arch>.deb, installing under /usr, with its run-time
# dependencies worked out from the installed programs by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME carrowby)
set(CPACK_PACKAGE_VENDOR "The Carrowby developers")
set(CPACK_PACKAGE_CONTACT "The Carrowby developers <carrowby@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Five Hundred card game against three computer players")
set(CPACK_PACKAGE_DESCRIPTION
    "Carrowby is a card game of Five Hundred for one player: you and your computer\npartner against two computer opponents, with bidding, a kitty, misere and the\nusual rule variations.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://carrowby.org/")
set(CPACK_STRIP_FILES ON)
include(CPack)
