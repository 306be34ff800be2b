#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when any is missing.
# Sourced by run.sh and test.sh.
ZEL_PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git
  zlib1g-dev liblua5.1-0-dev lua5.1
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-dev lld
  libsdl2-dev libepoxy-dev libgl-dev libgl1-mesa-dri libegl-mesa0
  libpng-dev libjpeg-dev libcurl4-openssl-dev libssl-dev
  libfreetype-dev libfontconfig-dev fonts-dejavu-core
  libopenal-dev libsndfile1-dev libopenmpt-dev
  libogg-dev libtheora-dev libvorbis-dev
  librsvg2-bin
)

zel_install_deps() {
  local missing=()
  local p
  # One query for the whole list: a process per package is slow on a busy machine.
  local installed
  # dpkg-query fails when any package is unknown to it: that is the case to handle, not an error.
  installed=" $( { dpkg-query -W -f='${Package} ${Status}\n' "${ZEL_PACKAGES[@]}" 2>/dev/null || true; } |
    awk '$NF == "installed" && $(NF-1) == "ok" { print $1 }' | tr '\n' ' ') "
  for p in "${ZEL_PACKAGES[@]}"; do
    case "$installed" in
      *" $p "*) ;;
      *) missing+=("$p") ;;
    esac
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" != "0" ]; then sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
