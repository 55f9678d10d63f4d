#!/usr/bin/env bash
# Installs on a Debian 12 machine what the program, the libraries and the
# simulators need to build and run (the demo on a virtual display included);
# with --tests also what only the tests and benchmarks need.
# Safe to run again: apt skips what is present, the ONNX Runtime cache is reused.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

tests=false
for arg in "$@"; do
  case "$arg" in
    --tests) tests=true ;;
    *) echo "install-deps: unknown argument $arg (only --tests)" >&2; exit 2 ;;
  esac
done

# The program, the libraries and the simulators: building them, and running
# the program (on Xvfb when there is no display, with its fonts, TIFF
# support and ping).
BUILD_PKGS=(build-essential cmake ninja-build ccache pkg-config ca-certificates
  qtbase5-dev libqt5opengl5-dev libqt5serialport5-dev libqt5svg5-dev
  libqt5sql5-sqlite libqt5sql5-mysql qttools5-dev-tools libgl-dev
  libopencv-dev libexiv2-dev libdmtx-dev libinih-dev libnanoflann-dev
  libhttp-parser-dev libpython3-dev python3-onnx python3-numpy libssl-dev
  xvfb xauth libgl1-mesa-dri fonts-dejavu-core fonts-liberation2 qt5-image-formats-plugins
  iputils-ping)
# Only the tests and benchmarks: their frameworks and the real tools they
# check the program with.
TEST_PKGS=(libgtest-dev libgmock-dev libbenchmark-dev
  exiv2 imagemagick poppler-utils
  socat curl locales mariadb-server mariadb-client chromium-headless-shell clang-14 libfuzzer-14-dev)

wanted=("${BUILD_PKGS[@]}")
if $tests; then wanted+=("${TEST_PKGS[@]}"); fi
missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
# Node and npm are preinstalled on our machines; Debian's npm conflicts with them.
if ! command -v npm >/dev/null 2>&1; then
  $SUDO apt-get install -y -q --no-install-recommends nodejs npm
fi

if [ -z "${ONNXRUNTIME_ROOT:-}" ]; then
  "$here/fetch-onnxruntime.sh" >/dev/null
fi
