#!/usr/bin/env bash
# Makes the Debian package and checks it the way a user meets it: lintian,
# desktop-file-validate and appstreamcli on its files; then installs it with
# apt-get, runs the installed pellory-cli on the sample archive, opens the
# installed pellory2 under Xvfb and under a headless Wayland compositor,
# asks the desktop which program opens a .kvres file, completes pellory-cli
# command lines in an interactive bash, removes the package and checks that
# nothing it installed is left.
#
#   scripts/test-package.sh [BUILD_DIR]     default: build
#
# Needs root (or sudo) for apt-get; install-deps.sh --tests brings the tools.
# PELLORY_TEST_DISPLAY=N picks the Xvfb display (default: a free one).
# Screenshots land in BUILD_DIR/package/.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
root=$(pwd)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

step() { printf '\n== %s\n' "$*"; }
fail() { printf 'test-package: FAIL: %s\n' "$*" >&2; exit 1; }

# The check installs and removes the package: it never touches one installed before.
if dpkg-query -W -f='${Status}' pellory2 2>/dev/null | grep -q "ok installed"; then
  fail "pellory2 is installed already; remove it first (apt-get purge pellory2)"
fi

step "package"
bash scripts/package.sh "$build" | tee "$build/package.log"
deb=$(realpath "$(tail -n 1 "$build/package.log")")
[ -f "$deb" ] || fail "no package made"
case $(basename "$deb") in
  pellory2_*_*.deb) ;;
  *) fail "unexpected package name $(basename "$deb")" ;;
esac
out=$(realpath "$build/package")
cmake --build "$build" --target sample_archive >/dev/null

work=$(mktemp -d /tmp/pellory-package-test.XXXXXX)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  if dpkg-query -W -f='${Status}' pellory2 2>/dev/null | grep -q "ok installed"; then
    echo "test-package: removing the package after a failure" >&2
    $SUDO timeout 900 apt-get purge -y -qq -o DPkg::Lock::Timeout=300 pellory2 >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# A user's folders of its own, so nothing of the run stays in $HOME.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_RUNTIME_DIR=$work/run TMPDIR=$work/tmp
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$TMPDIR"
chmod 700 "$XDG_RUNTIME_DIR"
sample=$work/sample.kvres
cp "$build/sample/sample.kvres" "$sample"

step "lintian"
lintian --display-info --fail-on error "$deb" 2>&1 | tee "$out/lintian.txt" || fail "lintian found errors"
echo "(lintian: $(grep -c '^[EW]:' "$out/lintian.txt" || true) errors and warnings; full output in $out/lintian.txt)"

step "desktop entry and AppStream metadata"
mkdir "$work/unpacked"
dpkg-deb -x "$deb" "$work/unpacked"
desktop=$work/unpacked/usr/share/applications/pellory2.desktop
report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"
appstreamcli validate --no-net --pedantic "$work"/unpacked/usr/share/metainfo/*.metainfo.xml ||
  fail "appstreamcli validate"

step "install"
already=()
while read -r path; do
  path=/${path#./}
  path=${path%/}
  if [ -e "$path" ] || [ -L "$path" ]; then already+=("$path"); fi
  echo "$path"
done < <(dpkg-deb -c "$deb" | awk '{print $6}') > "$work/contents"
printf '%s\n' "${already[@]}" > "$work/already-there"
# The X server comes up before the clock starts.
if [ -n "${PELLORY_TEST_DISPLAY:-}" ]; then
  Xvfb ":$PELLORY_TEST_DISPLAY" -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  display=$PELLORY_TEST_DISPLAY
else
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  exec 3>&-
  for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
  display=$(cat "$work/display")
fi
export DISPLAY=:$display
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
xdotool getdisplaygeometry >/dev/null 2>&1 || fail "Xvfb did not start on $DISPLAY"

start=$(date +%s.%N)
# A fresh machine may be running apt already: wait for its lock.
$SUDO timeout 900 apt-get install -y -q -o DPkg::Lock::Timeout=300 "$deb" | tail -n 3
installed=$(date +%s.%N)
dpkg-query -W -f='${Status}\n' pellory2 | grep -q "ok installed" || fail "the package did not install"
[ "$(command -v pellory-cli)" = /usr/bin/pellory-cli ] || fail "pellory-cli is not /usr/bin/pellory-cli"
[ "$(command -v pellory2)" = /usr/bin/pellory2 ] || fail "pellory2 is not /usr/bin/pellory2"

step "the installed pellory2 under X ($DISPLAY)"
pellory2 "$sample" >"$work/pellory2-x.log" 2>&1 &
pids+=($!)
window=""
for _ in $(seq 300); do
  window=$(xdotool search --onlyvisible --name "^Pellory 2 - \[$sample\]$" 2>/dev/null | head -n 1) && [ -n "$window" ] && break
  sleep 0.1
done
shown=$(date +%s.%N)
[ -n "$window" ] || { cat "$work/pellory2-x.log"; fail "no window showing the sample archive within 30 s"; }
import -window root "$out/installed-x11.png" 2>/dev/null || true
grep -q /usr/lib/pellory2/plugins/cfgview.so "/proc/${pids[-1]}/maps" ||
  fail "the installed pellory2 did not load its viewer plug-in"
kill "${pids[-1]}"
size=$(dpkg-query -W -f='${Installed-Size}' pellory2)
awk -v size="$size" -v a="$start" -v b="$installed" -v c="$shown" 'BEGIN {
  printf "installed size: %s KiB (dpkg); apt-get install: %.1f s; from apt-get install to the window on the sample archive: %.1f s\n", size, b - a, c - a }' |
  tee "$out/figures.txt"

step "the installed pellory-cli"
[[ $(pellory-cli --version) == *"$(dpkg-query -W -f='${Version}' pellory2)"* ]] || fail "pellory-cli --version"
pellory-cli test "$sample" || fail "pellory-cli test on the sample archive"
pellory-cli list "$sample" | grep -q 'text/Café menu.txt$' || fail "pellory-cli list misses an entry"
# The window mounts archives through the pellory-cli beside itself.
/usr/lib/pellory2/pellory-cli --version >/dev/null || fail "no pellory-cli beside the installed window program"
for page in pellory-cli pellory2; do
  [ -f "/usr/share/man/man1/$page.1.gz" ] || fail "no manual page $page(1)"
  if command -v man >/dev/null; then
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null) || true
    [ -z "$warnings" ] || fail "man $page: $warnings"
  fi
done

step "the desktop's default for a .kvres file"
type=$(xdg-mime query filetype "$sample")
[ "$type" = application/x-vorn-res ] || fail "xdg-mime gives type '$type' for a .kvres file"
default=$(xdg-mime query default "$type")
[ "$default" = pellory2.desktop ] || fail "the default for $type is '$default'"
echo "$type -> $default"

step "bash completion"
# An interactive bash in a terminal: the keys go in as typed, Tab included,
# and each completed line runs.
cd "$work"
cat >"$work/bashrc" <<'EOF'
PS1='$ '
. /usr/share/bash-completion/bash_completion
EOF
printf '%s\n' \
  $'pellory-cli ex\t--help > ex.txt' \
  $'pellory-cli cat sample.kvres text/Caf\t > cat.txt' \
  $'pellory-cli extract --overwrite=al\t sample.kvres dest conf\t/ga\t' \
  'exit' | timeout 30 script -qefc "bash --rcfile $work/bashrc -i" /dev/null >"$work/bash.log" 2>&1 || true
cd "$root"
head -n 1 "$work/ex.txt" 2>/dev/null | grep -q '^Usage: pellory-cli extract ' ||
  { cat -A "$work/bash.log"; fail "pellory-cli ex<Tab> did not complete to extract"; }
pellory-cli cat "$sample" "text/Café menu.txt" | cmp -s - "$work/cat.txt" ||
  { cat -A "$work/bash.log"; fail "an entry path with a space was not completed and quoted"; }
[ -f "$work/dest/config/game.cfg" ] ||
  { cat -A "$work/bash.log"; fail "--overwrite=<value> or a folder path was not completed"; }
grep -a -o 'pellory-cli [a-z].*' "$work/bash.log" | tr -d '\r\a' | sed 's/\x1b\[[?0-9;]*[a-zA-Z]//g' | grep -v $'\t' | head -n 3 || true

step "the installed pellory2 under Wayland (weston, headless)"
weston_socket=pellory-test-$$
weston --backend=headless-backend.so --use-pixman --debug --idle-time=0 --width=1280 --height=800 \
  --socket="$weston_socket" >"$work/weston.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/$weston_socket" ] && break; sleep 0.1; done
[ -S "$XDG_RUNTIME_DIR/$weston_socket" ] || { cat "$work/weston.log"; fail "weston did not start"; }
env -u DISPLAY WAYLAND_DISPLAY="$weston_socket" QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client \
  pellory2 "$sample" >"$work/pellory2-wayland.log" 2>&1 &
pids+=($!)
title="xdg_toplevel@[0-9]*\.set_title(\"Pellory 2 - \[$sample\]\")"
for _ in $(seq 300); do
  grep -q "$title" "$work/pellory2-wayland.log" &&
    grep -q 'wl_surface@[0-9]*\.attach(wl_buffer' "$work/pellory2-wayland.log" && break
  sleep 0.1
done
grep -q "$title" "$work/pellory2-wayland.log" ||
  { tail -n 20 "$work/pellory2-wayland.log"; fail "no Wayland window titled with the sample archive"; }
grep -q 'wl_surface@[0-9]*\.attach(wl_buffer' "$work/pellory2-wayland.log" || fail "the Wayland window drew nothing"
sleep 2
(cd "$work" && WAYLAND_DISPLAY="$weston_socket" timeout 10 weston-screenshooter >/dev/null 2>&1 &&
  mv wayland-screenshot-*.png "$out/installed-wayland.png") || echo "(no Wayland screenshot)"
kill "${pids[-1]}"
echo "an xdg_toplevel titled 'Pellory 2 - [$sample]' drew its window, without X"

step "remove"
$SUDO timeout 900 apt-get purge -y -q -o DPkg::Lock::Timeout=300 pellory2 | tail -n 2
dpkg-query -W -f='${Status}' pellory2 2>/dev/null | grep -q "ok installed" && fail "the package is still installed"
left=$(while read -r path; do
  grep -qxF "$path" "$work/already-there" && continue
  if [ -e "$path" ] || [ -L "$path" ]; then echo "$path"; fi
done <"$work/contents")
[ -z "$left" ] || fail "left after removal: $left"
# The desktop's caches forget the types and the program.
[ ! -e /usr/share/mime/application/x-vorn-res.xml ] || fail "the MIME database still knows .kvres"
! grep -qs pellory2 /usr/share/applications/mimeinfo.cache || fail "mimeinfo.cache still names pellory2"
echo "nothing of the package is left ($(wc -l <"$work/contents") paths checked)"
echo
echo "test-package: all checks passed ($(cat "$out/figures.txt"))"
