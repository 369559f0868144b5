# packaging/: how the game installs (cmake --install) and the Debian package built from that (cpack -G DEB in a build
# tree, or scripts/package.sh from a clean one). The layout below the prefix (/usr in the package):
#   games/kelvoshard                      launcher: changes to the data folder and starts the game there
#   games/kelvoshard-sim                  launcher: the runner on the installed data unless told other data
#   games/kelvoshard-server               launcher: the match server on the installed data unless told other data
#   lib/games/kelvoshard/kelvoshard       the game program, and kelvoshard-sim and kelvoshard-server beside it
#   share/games/kelvoshard/               data/ as the game reads it
#   share/applications, share/icons/hicolor/<size>/apps, share/man/man6
#   share/doc/kelvoshard                  copyright, changelog and the data file guide
#   lib/systemd/system                    kelvoshard-server.service, the server as a system service (not enabled)
set(KELVO_INSTALL_GAMES games)
set(KELVO_INSTALL_LIBEXEC lib/games/kelvoshard)
set(KELVO_INSTALL_DATA share/games/kelvoshard)
set(KELVO_PACKAGE_MAINTAINER "KELVOSHARD maintainers <maintainers@kelvoshard.invalid>"
  CACHE STRING "Maintainer named in the Debian package and its changelog")
set(KELVO_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
set(KELVO_VERSION ${PROJECT_VERSION})
# Installing and packaging take what is built and build nothing themselves (scripts/package.sh builds first): the
# package test packs the suite's own build without rebuilding it.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# One launcher per installed program, made from packaging/<program>.in, with its manual page packaging/<program>.6;
# each launcher finds the prefix from its own place.
file(RELATIVE_PATH KELVO_LAUNCHER_TO_PREFIX /prefix/${KELVO_INSTALL_GAMES} /prefix)
set(KELVO_MANUAL_PAGES "")
function(kelvo_install_launcher program)
  set(KELVO_LAUNCHED ${program})
  configure_file(${CMAKE_SOURCE_DIR}/packaging/${program}.in ${KELVO_PACKAGING_OUT}/launchers/${program} @ONLY)
  install(TARGETS ${program} RUNTIME DESTINATION ${KELVO_INSTALL_LIBEXEC})
  install(PROGRAMS ${KELVO_PACKAGING_OUT}/launchers/${program} DESTINATION ${KELVO_INSTALL_GAMES})
  set(KELVO_MANUAL_PAGES ${KELVO_MANUAL_PAGES} ${program}.6 PARENT_SCOPE)
endfunction()
kelvo_install_launcher(kelvoshard)
if(TARGET kelvoshard-sim)
  kelvo_install_launcher(kelvoshard-sim)
endif()
if(TARGET kelvoshard-server)
  kelvo_install_launcher(kelvoshard-server)
endif()

# The font's licence goes into the copyright file; the game does not read it.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION ${KELVO_INSTALL_DATA} PATTERN "LICENSE-*" EXCLUDE)

# The menu entry names the launcher by its full path (as installed, so also under another prefix): /usr/games is
# not on root's PATH.
install(CODE "
  file(READ \"${CMAKE_SOURCE_DIR}/packaging/kelvoshard.desktop.in\" entry)
  string(REPLACE \"@KELVO_LAUNCHER_PATH@\" \"\${CMAKE_INSTALL_PREFIX}/${KELVO_INSTALL_GAMES}/kelvoshard\" entry \"\${entry}\")
  file(WRITE \"${KELVO_PACKAGING_OUT}/kelvoshard.desktop\" \"\${entry}\")
")
install(FILES ${KELVO_PACKAGING_OUT}/kelvoshard.desktop DESTINATION share/applications)
# The server's unit likewise names the server's launcher by its full path as installed. Below the prefix, so that
# /usr gives /usr/lib/systemd/system: systemd reads it on Debian 12, and Debian 13 moves every unit there.
if(TARGET kelvoshard-server)
  install(CODE "
    file(READ \"${CMAKE_SOURCE_DIR}/packaging/kelvoshard-server.service.in\" unit)
    string(REPLACE \"@KELVO_SERVER_LAUNCHER@\" \"\${CMAKE_INSTALL_PREFIX}/${KELVO_INSTALL_GAMES}/kelvoshard-server\" unit \"\${unit}\")
    file(WRITE \"${KELVO_PACKAGING_OUT}/kelvoshard-server.service\" \"\${unit}\")
  ")
  install(FILES ${KELVO_PACKAGING_OUT}/kelvoshard-server.service DESTINATION lib/systemd/system)
endif()
foreach(size 48 64 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/kelvoshard-${size}.png
    DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME kelvoshard.png)
endforeach()

# The copyright file: ours, then the font's paragraph from the licence file that travels with the font in data/.
file(READ ${CMAKE_SOURCE_DIR}/data/base/fonts/LICENSE-DejaVu.txt KELVO_FONT_LICENCE)
string(REGEX MATCH "\nFiles: \\*\n.*\n\nFiles: debian" KELVO_FONT_COPYRIGHT "${KELVO_FONT_LICENCE}")
string(REGEX REPLACE "^\nFiles: \\*\n" "" KELVO_FONT_COPYRIGHT "${KELVO_FONT_COPYRIGHT}")
string(REGEX REPLACE "\n\nFiles: debian$" "" KELVO_FONT_COPYRIGHT "${KELVO_FONT_COPYRIGHT}")
if(KELVO_FONT_COPYRIGHT STREQUAL "")
  message(FATAL_ERROR "data/base/fonts/LICENSE-DejaVu.txt has no \"Files: *\" paragraph for the copyright file")
endif()
string(PREPEND KELVO_FONT_COPYRIGHT "Files: data/base/fonts/arial.ttf\n"
  "Comment: DejaVu Sans (DejaVuSans.ttf of Debian's fonts-dejavu-core), unmodified,\n"
  " under the file name the game opens.\n")
configure_file(${CMAKE_SOURCE_DIR}/packaging/copyright.in ${KELVO_PACKAGING_OUT}/copyright @ONLY)
install(FILES ${KELVO_PACKAGING_OUT}/copyright DESTINATION share/doc/kelvoshard)
# The guide to the data files, for changing the installed game.
install(FILES ${CMAKE_SOURCE_DIR}/docs/data-files.md DESTINATION share/doc/kelvoshard)

# The changelog and the manual page are installed compressed, without time stamps, as Debian expects.
set(KELVO_COMPRESSED_DOCS "")
foreach(document changelog ${KELVO_MANUAL_PAGES})
  configure_file(${CMAKE_SOURCE_DIR}/packaging/${document} ${KELVO_PACKAGING_OUT}/${document} @ONLY)
  add_custom_command(OUTPUT ${KELVO_PACKAGING_OUT}/${document}.gz
    COMMAND gzip -9n -c ${KELVO_PACKAGING_OUT}/${document} > ${KELVO_PACKAGING_OUT}/${document}.gz
    DEPENDS ${KELVO_PACKAGING_OUT}/${document} VERBATIM)
  list(APPEND KELVO_COMPRESSED_DOCS ${KELVO_PACKAGING_OUT}/${document}.gz)
endforeach()
add_custom_target(kelvo_package_docs ALL DEPENDS ${KELVO_COMPRESSED_DOCS})
install(FILES ${KELVO_PACKAGING_OUT}/changelog.gz DESTINATION share/doc/kelvoshard)
foreach(page ${KELVO_MANUAL_PAGES})
  install(FILES ${KELVO_PACKAGING_OUT}/${page}.gz DESTINATION share/man/man6)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvoshard)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${KELVO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Mesa's drivers give the OpenGL 4.0 the game needs on machines without a vendor driver, in software if need be.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "real-time 3D card strategy game for two players at one keyboard
Red and blue each defend a unit called the ancient. Mana grows while a
match runs; each card spent puts a unit on a heightmap battlefield: melee
units charge and strike, ranged units keep their distance and shoot,
clerics follow their friends and heal them. The first ancient to fall
ends the match.
.
The game draws cel-shaded models on a terrain tessellated on the graphics
card, with a shadow map from a fixed sun. It needs OpenGL 4.0 (Mesa's
software renderer will do).
.
kelvoshard-sim plays the game's rules without a window, between computer
players, replays recorded matches and checks modified data files.
.
kelvoshard-server is a match server for network play: rooms, quick matches
and watchers, every match checked on the server's own copy of the rules. A
systemd unit runs it as a service, not enabled on installation.")
include(CPack)
