#!/usr/bin/env bash
# Installs whatever the build and the tests need on a Debian machine. Safe to run again:
# it installs only packages that are missing.
set -euo pipefail

# dpkg-dev gives dpkg-shlibdeps (the package's dependencies); man-db and groff-base check the man pages;
# telnet is the caller's real client in the end-to-end tests of a DOOR32.SYS socket; strace stops the
# programs at every step of a change of the round in the end-to-end kill tests.
packages=(cmake g++ make libncurses-dev libgtest-dev python3-pyte python3-pytest tmux clang-14 libclang-rt-14-dev
          dpkg-dev man-db groff-base telnet strace)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
