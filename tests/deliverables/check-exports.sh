#!/usr/bin/env bash
# check-exports.sh <library.so> <interface header>
# Compares the dynamic symbols a library defines with the ZH_EXPORT
# declarations of its header.
set -euo pipefail
lib=$1
header=$2
expected=$(perl -0777 -pe 's{/\*.*?\*/}{}gs; s{//[^\n]*}{}g' "$header" | tr '\n' ' ' | sed 's/;/;\n/g' | grep -oE 'ZH_EXPORT[^;]*' \
  | sed -E 's/\(.*//' | awk '{print $NF}' | tr -d '*' | sort -u)
actual=$(nm -D --defined-only "$lib" | awk '$2 ~ /^[TtWwDdBbRrVvi]$/ {print $3}' | sed 's/@.*//' | sort -u)
if [ "$expected" != "$actual" ]; then
  echo "exported symbols of $lib differ from $header:"
  diff <(echo "$expected") <(echo "$actual") || true
  exit 1
fi
echo "$(echo "$expected" | wc -l) exports as declared"
