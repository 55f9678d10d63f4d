#!/bin/sh
# run-with-own-mounts.sh command [args ...]
# Runs the command in a mount namespace of its own (and, for a user other
# than root, a user namespace in which it may mount), so that a test can
# mount small file systems that no other process sees and that go away with
# it.
if [ "$(id -u)" = 0 ]; then
  exec unshare --mount --propagation private "$@"
fi
exec unshare --map-root-user --mount --propagation private "$@"
