#!/bin/sh
# mariadb-server.sh start|stop DIR [USER PASSWORD]
# The MariaDB server of the shared-database tests: its own data folder and
# socket in DIR, a free port of 127.0.0.1 (written to DIR/port once the
# server answers), and a user with the given password that may do anything.
# "stop" ends the server by its pid and removes DIR.
set -u
cmd=$1
dir=$2

stop_server() {
  if [ -f "$dir/pid" ]; then
    pid=$(cat "$dir/pid")
    # Only our server: its command line names our data folder.
    if [ -n "$pid" ] && tr '\0' ' ' < "/proc/$pid/cmdline" 2>/dev/null | grep -q -- "--datadir=$dir/data"; then
      kill "$pid" 2>/dev/null
      i=0
      while kill -0 "$pid" 2>/dev/null && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
      kill -9 "$pid" 2>/dev/null
    fi
  fi
  rm -rf "$dir"
}

fail() {
  echo "mariadb-server.sh: $1" >&2
  [ -f "$dir/error.log" ] && tail -n 20 "$dir/error.log" >&2
  stop_server
  exit 1
}

case "$cmd" in
stop)
  stop_server
  exit 0
  ;;
start) ;;
*)
  echo "usage: mariadb-server.sh start|stop DIR [USER PASSWORD]" >&2
  exit 2
  ;;
esac

user=$3
password=$4
stop_server # a server left by an interrupted run
# A temporary folder of its own: two servers set up at once must not meet
# in /tmp.
mkdir -p "$dir/tmp" || fail "cannot make $dir"
for p in mariadb-install-db mariadbd mariadb mariadb-admin; do
  command -v "$p" >/dev/null 2>&1 || [ -x "/usr/sbin/$p" ] || fail "$p is not installed (scripts/install-deps.sh installs mariadb-server and mariadb-client)"
done
PATH=$PATH:/usr/sbin
run_as=""
[ "$(id -u)" -eq 0 ] && run_as="--user=root"

mariadb-install-db --no-defaults --datadir="$dir/data" --tmpdir="$dir/tmp" $run_as --auth-root-authentication-method=normal \
  --skip-test-db > "$dir/install.log" 2>&1 || { cat "$dir/install.log" >&2; fail "mariadb-install-db failed"; }

port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])') \
  || fail "no free port"

# Detached from the test's output, so CTest does not wait for it.
mariadbd --no-defaults --datadir="$dir/data" --tmpdir="$dir/tmp" --socket="$dir/socket" --port="$port" --bind-address=127.0.0.1 \
  $run_as --pid-file="$dir/pid" --log-error="$dir/error.log" --skip-name-resolve --innodb-buffer-pool-size=32M \
  < /dev/null > /dev/null 2>&1 &
echo $! > "$dir/pid"

i=0
until mariadb-admin --no-defaults --socket="$dir/socket" -uroot ping > /dev/null 2>&1; do
  i=$((i + 1))
  [ $i -gt 150 ] && fail "the server did not answer within 15 s"
  kill -0 "$(cat "$dir/pid")" 2>/dev/null || fail "the server ended at start"
  sleep 0.1
done

mariadb --no-defaults --socket="$dir/socket" -uroot -e \
  "CREATE USER '$user'@'127.0.0.1' IDENTIFIED BY '$password'; GRANT ALL PRIVILEGES ON *.* TO '$user'@'127.0.0.1';" \
  || fail "cannot create the test user"
echo "$port" > "$dir/port"
echo "MariaDB on 127.0.0.1:$port (pid $(cat "$dir/pid"), data in $dir/data)"
