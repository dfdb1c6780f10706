#!/usr/bin/env bash
# Installs every Debian package the till is built, run and tested with.
# Idempotent: packages already installed are skipped, and apt-get update runs
# at most once per call (and only when something is missing).
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build ccache mold pkg-config
  # the tests' own code compiles with clang: half GCC's time for it (TILL_TEST_CXX)
  clang
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev
  # the customer screen's video loop plays through Qt Multimedia; its GStreamer back end needs
  # the base and good plugins (Qt's media player crashes while it is made without playbin)
  qt6-multimedia-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  # the till speaks its short prompts (points earned, amount saved) in Mandarin with espeak-ng
  libespeak-ng-dev espeak-ng-data
  firebird3.0-server-core firebird3.0-utils firebird-dev libfbclient2
  libsoci-dev libboost-dev
  libcurl4-openssl-dev nlohmann-json3-dev libpugixml-dev liblog4cplus-dev
  libssl-dev zlib1g-dev libarchive-dev libpcre2-dev libzint-dev libcpp-httplib-dev
  fonts-wqy-microhei xvfb socat
  # the X server's keyboard map (the keys the toolkit would drop are translated by the till),
  # and the XTEST extension through which the tests type on a real X server
  libxkbcommon-dev libxkbcommon-x11-dev libxcb1-dev libxcb-xtest0-dev
  libcups2-dev
  # zbarimg decodes the QR pictures of the price-tag tests
  zbar-tools
  # pdftotext reads back the words and their places of the PDF files the tag tests print
  poppler-utils
  # member-card readers on PC/SC: the client library, and for the tests the daemon with a
  # virtual reader whose card the test plays over loopback
  libpcsclite-dev pcscd vsmartcard-vpcd
)

missing=()
for p in "${PACKAGES[@]}"; do
  if [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" != "install ok installed" ]; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#PACKAGES[@]} packages are installed"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

echo "setup: installing ${missing[*]}"
$SUDO apt-get update -qq
if ! $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"; then
  # Find which package failed so the message names it.
  for p in "${missing[@]}"; do
    if ! $SUDO apt-get install -y -qq --no-install-recommends "$p" >/dev/null 2>&1; then
      echo "setup: FAILED to install package: $p" >&2
      exit 1
    fi
  done
  echo "setup: FAILED to install packages: ${missing[*]}" >&2
  exit 1
fi

for p in "${missing[@]}"; do
  if [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" != "install ok installed" ]; then
    echo "setup: FAILED to install package: $p" >&2
    exit 1
  fi
done
echo "setup: installed ${#missing[@]} packages"
