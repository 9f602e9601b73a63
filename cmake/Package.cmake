# make deb: a Debian package of the installed layout under /usr (the game, its data, menu entry,
# icons, software-centre metadata, man page and documents), built by CPack from the install rules.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zombie-shooter)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Zombie Shooter developers <developers@zombie-shooter.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "top-down shooter against waves of zombies")
set(CPACK_PACKAGE_DESCRIPTION
    "Survive waves of zombies on three maps in three modes: endless waves,\na countdown or capturing zones. Coins earned in matches buy weapons and\nupgrades in the shop. Plays with keyboard and mouse or touch, in English\nor Russian.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://zombie-shooter.github.io/")
# Debian keeps games' binaries in /usr/games; the game finds its data from there as from bin.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebGamesDir.cmake)
include(CPack)
