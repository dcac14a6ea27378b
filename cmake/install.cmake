# What `cmake --install` puts under the prefix, and the Debian package CPack makes of it:
#   bin/raffle, bin/drawdesk, bin/raffle-setup (a link to the setup tool)
#   share/brindle-raffle/raffle-setup, share/brindle-raffle/doorfiles/*.ans *.asc
#   share/man/man6/raffle.6.gz, share/man/man8/drawdesk.8.gz, raffle-setup.8.gz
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
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link (ncursesw, libstdc++, libc) as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
