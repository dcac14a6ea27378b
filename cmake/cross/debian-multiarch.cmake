# What the cross toolchain files share: the compilers named by the GNU triplet, libraries and
# their CMake files looked up in Debian's multiarch folders of that triplet only (never the
# machine's own), and the programs run under qemu-user, which finds the foreign dynamic loader
# and libraries where multiarch installs them.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${RAFFLE_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${RAFFLE_CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${RAFFLE_CROSS_TRIPLET})
set(CMAKE_CROSSCOMPILING_EMULATOR ${RAFFLE_CROSS_QEMU})
# The package's Architecture field (CPack would otherwise ask dpkg for the machine's own).
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${RAFFLE_DEBIAN_ARCH} CACHE STRING "The Debian architecture of the package")
# pkg-config (which FindCurses asks) reads the foreign architecture's .pc files.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${RAFFLE_CROSS_TRIPLET}/pkgconfig:/usr/share/pkgconfig)
