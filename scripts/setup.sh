#!/usr/bin/env bash
# Installs whatever the build and the tests need on a Debian machine. Safe to run again:
# it installs only packages that are missing.
#
#   scripts/setup.sh            the build, the tests, and lintian for the package
#   scripts/setup.sh --cross    also what the arm64 and armhf packages need: Debian's cross
#                               compilers, qemu-user to run their programs, and the libraries of
#                               those architectures beside the machine's own (multiarch)
set -euo pipefail

cross=0
case "${1:-}" in
  --cross) cross=1 ;;
  "") ;;
  *) echo "setup: unknown option $1 (--cross or nothing)" >&2; exit 1 ;;
esac

# dpkg-dev gives dpkg-shlibdeps (the package's dependencies); man-db and groff-base check the man pages;
# telnet is the caller's real client in the end-to-end tests of a DOOR32.SYS socket; strace stops the
# programs at every step of a change of the round in the end-to-end kill tests; lintian checks the
# package as Debian checks its own; chromium renders the standings page headless; binkd is the mailer
# the league's boards run, each in a network namespace of its own (iproute2's ip netns); libsodium-dev
# gives the league's Ed25519 keys and hashes; python3-pytest-xdist spreads the end-to-end tests over the
# cores; faketime's library steps the wall clock of a call in the clock tests; openssl makes board keys
# in the league's mail tests.
packages=(cmake g++ make libncurses-dev libsodium-dev libgtest-dev python3-pyte python3-pytest python3-pytest-xdist tmux clang-14 libclang-rt-14-dev
          dpkg-dev man-db groff-base telnet strace lintian chromium binkd iproute2 faketime openssl)
foreign=()
if [ "$cross" -eq 1 ]; then
  foreign=(arm64 armhf)
  packages+=(g++-aarch64-linux-gnu g++-arm-linux-gnueabihf qemu-user)
  # The libraries the programs link and the unit tests' GoogleTest, for each architecture.
  for arch in "${foreign[@]}"; do
    packages+=("libncurses-dev:$arch" "libsodium-dev:$arch" "libstdc++6:$arch" "libgtest-dev:$arch")
  done
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

update=0
for arch in "${foreign[@]}"; do
  if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
    echo "Adding the architecture $arch"
    $sudo dpkg --add-architecture "$arch"
    update=1
  fi
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ] || [ "$update" -eq 1 ]; then
  $sudo apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
