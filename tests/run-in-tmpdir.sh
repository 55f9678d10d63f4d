#!/bin/sh
# run-in-tmpdir.sh [NAME=value ...] command [args ...]
# Runs one test process in a fresh temporary working directory with the given
# environment and removes the directory afterwards, so that configuration
# files, models and logs of one test never meet another's.
while [ $# -gt 0 ]; do
  case "$1" in
    *=*) export "$1"; shift ;;
    *) break ;;
  esac
done
dir=$(mktemp -d "${TMPDIR:-/tmp}/zhtest.XXXXXX") || exit 1
cd "$dir" || exit 1
"$@"
rc=$?
cd / && rm -rf "$dir"
exit $rc
