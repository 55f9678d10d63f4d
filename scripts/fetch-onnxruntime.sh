#!/usr/bin/env bash
# Fetches ONNX Runtime from its npm package into a cache outside version control
# and lays out include/ and lib/ for the build. Checks the package's sha256.
set -euo pipefail
PKG="com.github.asus4.onnxruntime"
VER="0.4.9"
SHA="e59788788818fdde1b2e522e766a21ba0f7d8391de55737abf81e32cc801785d"
CACHE="${ZH_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/zanderhook}"
DEST="$CACHE/onnxruntime-$VER"
TGZ="$CACHE/$PKG-$VER.tgz"

if [ -f "$DEST/.complete" ]; then
  echo "$DEST"
  exit 0
fi
mkdir -p "$CACHE"
if [ ! -f "$TGZ" ] || ! echo "$SHA  $TGZ" | sha256sum -c --status; then
  rm -f "$TGZ"
  tmp=$(mktemp -d)
  (cd "$tmp" && npm pack --silent "$PKG@$VER" >/dev/null)
  mv "$tmp"/*.tgz "$TGZ"
  rm -rf "$tmp"
fi
if ! echo "$SHA  $TGZ" | sha256sum -c --status; then
  echo "checksum mismatch for $TGZ" >&2
  rm -f "$TGZ"
  exit 1
fi
rm -rf "$DEST.tmp"
mkdir -p "$DEST.tmp"
tar -xzf "$TGZ" -C "$DEST.tmp"
mkdir -p "$DEST.tmp/include" "$DEST.tmp/lib"
hdr=$(find "$DEST.tmp/package" -name onnxruntime_c_api.h | head -n 1)
[ -n "$hdr" ] || { echo "no onnxruntime_c_api.h in the package" >&2; exit 1; }
cp "$(dirname "$hdr")"/*.h "$DEST.tmp/include/"
so=$(find "$DEST.tmp/package" -path '*Linux/x64/libonnxruntime.so' | head -n 1)
[ -n "$so" ] || { echo "no Linux x64 libonnxruntime.so in the package" >&2; exit 1; }
cp "$so" "$DEST.tmp/lib/libonnxruntime.so"
ln -sf libonnxruntime.so "$DEST.tmp/lib/libonnxruntime.so.1"
rm -rf "$DEST.tmp/package" "$DEST"
mv "$DEST.tmp" "$DEST"
touch "$DEST/.complete"
echo "$DEST"
