# What `cmake --install` puts under the prefix, and the Debian package CPack makes of it:
#   bin/raffle, bin/drawdesk, bin/raffle-setup (a link to the setup tool)
#   share/brindle-raffle/raffle-setup, share/brindle-raffle/doorfiles/*.ans *.asc
#   share/man/man6/raffle.6.gz, share/man/man8/drawdesk.8.gz, raffle-setup.8.gz
#   share/doc/brindle-raffle/copyright (the licence), changelog.Debian.gz
#   share/lintian/overrides/brindle-raffle
# Test programs (unit_tests, door_probe, the benchmarks, the viewer) are not installed.
include(GNUInstallDirs)
set(RAFFLE_SHARE ${CMAKE_INSTALL_DATADIR}/brindle-raffle)

install(TARGETS raffle drawdesk RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The setup tool finds the screens in doorfiles/ beside itself once installed.
install(PROGRAMS tools/setup-demo.sh DESTINATION ${RAFFLE_SHARE} RENAME raffle-setup)
file(GLOB RAFFLE_SCREENS CONFIGURE_DEPENDS doorfiles/*.ans doorfiles/*.asc)
install(FILES ${RAFFLE_SCREENS} DESTINATION ${RAFFLE_SHARE}/doorfiles)
# A relative link, so that it holds under any prefix and in the package's staging tree.
file(RELATIVE_PATH RAFFLE_SETUP_LINK /${CMAKE_INSTALL_BINDIR} /${RAFFLE_SHARE}/raffle-setup)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/install)
file(CREATE_LINK ${RAFFLE_SETUP_LINK} ${CMAKE_BINARY_DIR}/install/raffle-setup SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/install/raffle-setup DESTINATION ${CMAKE_INSTALL_BINDIR})

# Man pages carry the project's version and are installed compressed, as Debian keeps them.
foreach(page raffle.6 drawdesk.8 raffle-setup.8)
  configure_file(man/${page}.in ${CMAKE_BINARY_DIR}/man/${page} @ONLY)
  execute_process(COMMAND gzip -9nc ${page} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/man
                  OUTPUT_FILE ${CMAKE_BINARY_DIR}/man/${page}.gz COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX REPLACE ".*\\." "" section ${page})
  install(FILES ${CMAKE_BINARY_DIR}/man/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()

# The licence in Debian's machine-readable form and the package's changelog, where Debian keeps
# them (the changelog compressed without a time stamp, so the package's bytes do not depend on
# when it was built).
set(RAFFLE_DOC ${CMAKE_INSTALL_DATADIR}/doc/brindle-raffle)
install(FILES cmake/debian/copyright DESTINATION ${RAFFLE_DOC})
execute_process(COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/cmake/debian/changelog
                OUTPUT_FILE ${CMAKE_BINARY_DIR}/changelog.Debian.gz COMMAND_ERROR_IS_FATAL ANY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS cmake/debian/changelog)
install(FILES ${CMAKE_BINARY_DIR}/changelog.Debian.gz DESTINATION ${RAFFLE_DOC})
# What Debian's package checker is told, each with its reason.
install(FILES cmake/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME brindle-raffle)

# The package's version is the release and Debian's revision of it; the changelog's newest
# entry must name that very version.
set(RAFFLE_DEBIAN_REVISION 1)
file(STRINGS cmake/debian/changelog RAFFLE_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT RAFFLE_CHANGELOG_TOP MATCHES "^brindle-raffle \\(${PROJECT_VERSION}-${RAFFLE_DEBIAN_REVISION}\\) ")
  message(FATAL_ERROR "cmake/debian/changelog begins with \"${RAFFLE_CHANGELOG_TOP}\": "
          "its newest entry must be brindle-raffle (${PROJECT_VERSION}-${RAFFLE_DEBIAN_REVISION})")
endif()

set(RAFFLE_PACKAGE_MAINTAINER "Brindle Raffle maintainers <maintainers@users.noreply.c-seed-61d5cb1b.example>"
    CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_PACKAGE_NAME brindle-raffle)
set(CPACK_PACKAGE_VENDOR "Brindle Raffle maintainers")
set(CPACK_PACKAGE_CONTACT ${RAFFLE_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "raffle door game for BBSes, with its sysop utility")
set(CPACK_PACKAGE_DESCRIPTION "\
raffle is a door that a BBS starts for each caller: callers take raffle
tickets, look at the prizes and the last round's winners. It reads and writes
back the usual BBS drop files, talks to the caller over a serial line, a
socket or standard input and output, and mirrors every screen on the sysop's
console. drawdesk sets up the rounds, draws the winners, writes the winner
bulletins and starts the next round. raffle-setup makes a door directory.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${RAFFLE_DEBIAN_REVISION})
# One package in misc: the door is a game, but the BBS starts it, not a player at a shell, so
# it lives in /usr/bin beside the sysop's utilities rather than in /usr/games, which Debian's
# games section asks for (the README says more).
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link (ncursesw, libstdc++, libc) as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
