#!/usr/bin/env bash
# Starts the simulated microscope (zh-microscope-sim) on 127.0.0.1 with a
# fibre that carries particles and a scratch, and the program in local mode
# against it; stops the simulator when the program exits. The program folder
# ($ZH_BUILD_DIR/demo) holds the simulated microscope's installation files
# (sim/microscope/programfolder: profiles, stage calibration, adapters,
# device-under-test settings, layout, report templates and logo) and the
# deliverables' libs/, so that Start Test runs a whole inspection and its
# report. Without a display (DISPLAY unset) the
# program runs under xvfb-run.
#   scripts/run-program.sh [--array]
# --array: the microscope shows the 12-fibre ferrule of the layout
# config/mpo12.json (two guide holes; fibre 5 carries two particles in its
# inner zone) instead of the single fibre; choose "MPO" on the DUT panel.
set -euo pipefail
array=0
case "${1:-}" in
  "") ;;
  --array) array=1 ;;
  *) echo "usage: run-program.sh [--array]" >&2; exit 2 ;;
esac
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ZH_BUILD_DIR:-$top/build}
bin=$build/bin
sdk=$build/sim/camera/sdk
board_port=${ZH_CONTROLLER_PORT:-8200}
link_port=${ZH_MICROSCOPE_LINK_PORT:-8201}

for f in "$bin/ZanderhookInspector" "$bin/zh-microscope-sim" "$sdk/libSVGenSDK64.so"; do
  [ -e "$f" ] || { echo "run-program: $f is missing; build first (scripts/build.sh)" >&2; exit 1; }
done

folder=$top/sim/microscope/programfolder
if [ "$array" = 1 ]; then
  mapfile -t scene < <(cat "$folder/stage.args" "$folder/array.args" "$folder/array-marks.args")
else
  mapfile -t scene < <(cat "$folder/stage.args" "$folder/marks.args")
fi
# From the program folder, where the layout file lies.
(cd "$folder" && exec "$bin/zh-microscope-sim" --port "$board_port" --link-port "$link_port" "${scene[@]}") &
sim_pid=$!
trap 'kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true' EXIT
sleep 0.5
kill -0 "$sim_pid" 2>/dev/null || { echo "run-program: zh-microscope-sim did not start" >&2; exit 1; }

export ZH_CONTROLLER_ADDRESS=127.0.0.1
export ZH_CONTROLLER_PORT=$board_port
export ZH_MICROSCOPE_LINK_PORT=$link_port
export SVS_SDK_BIN_64=$sdk
for v in GENICAM_GENTL64_PATH SVS_GENICAM_ROOT SVS_GENICAM_CACHE SVS_GENICAM_CLPROTOCOL; do
  export "$v=${!v:-$sdk}"
done

demo=$build/demo
rm -rf "$demo"
mkdir -p "$demo"
cp -r "$folder/profiles" "$folder/config" "$folder/adapters" "$folder/duts" "$folder/templates" \
  "$folder/logo" "$demo/"
ln -s "$bin/libs" "$demo/libs"
ln -s "$bin/languages" "$demo/languages"
cd "$demo"
if [ -z "${DISPLAY:-}" ]; then
  echo "run-program: no DISPLAY; the program runs under xvfb-run (screen 1920x1080)."
  echo "run-program: to watch it, take a screenshot from another shell, for example"
  echo "  XAUTHORITY=$build/xvfb.auth DISPLAY=:${ZH_XVFB_DISPLAY:-99} import -window root screenshot.png"
  xvfb-run -n "${ZH_XVFB_DISPLAY:-99}" -f "$build/xvfb.auth" -s "-screen 0 1920x1080x24" "$bin/ZanderhookInspector" ZH
else
  "$bin/ZanderhookInspector" ZH
fi
