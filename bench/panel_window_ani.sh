#!/bin/sh
# SHOW ANI of a scrolling pattern (UBER moved 2 pixels a frame, so that every
# frame changes the panel) on the simulated board, without the panel window and with it open,
# on one virtual X server, in alternating rounds: the best frame rate each
# reaches and their ratio. The window should cost at most a tenth of the
# frame rate. Reports figures; never fails.
#   bench/panel_window_ani.sh [path/to/vorn] [milliseconds a run] [rounds]
vorn=$(readlink -f "${1:-build/vorn}")
ms=${2:-10000}
rounds=${3:-3}
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "xvfb-run is missing: nothing measured"
    exit 0
fi
script=$(mktemp)
cat > "$script" <<SCRIPT
rate() {
    # No key may wait while it runs (a key ends the animation): Q comes after it.
    (printf 'init\nshow pat=uber g=2 ani st=$ms r=0\n'; sleep $((ms / 1000 + 2)); printf 'q\n') |
        VORN_ADAPTER=sim VORN_PANEL="\$1" "$vorn" 2>&1 | sed -n 's/^Frame rate: \([0-9]*\) fps.*/\1/p'
}
best() { [ -z "\$2" ] && echo "\$1" && return; [ -z "\$1" ] && echo "\$2" && return; [ "\$1" -ge "\$2" ] && echo "\$1" || echo "\$2"; }
without=""; with=""; all=""
i=0
while [ \$i -lt $rounds ]; do
    a=\$(rate ""); b=\$(rate window)
    all="\$all \${a:-?}/\${b:-?}"
    without=\$(best "\$without" "\$a"); with=\$(best "\$with" "\$b")
    i=\$((i + 1))
done
echo "SHOW PAT=UBER G=2 ANI, $ms ms a run, 320x240 RGB 8:8:8 main layer on the simulated board, best of $rounds rounds"
echo "  rounds (without/with)    \$all"
echo "  without the panel window  \${without:-?} fps"
echo "  with the panel window     \${with:-?} fps"
if [ -n "\$without" ] && [ -n "\$with" ] && [ "\$without" -gt 0 ]; then
    awk -v a="\$with" -v b="\$without" 'BEGIN {
        r = a / b
        printf "  ratio                     %.3f  %s (at most 10 %% lost)\n", r, (r >= 0.9 ? "meets the target" : "BELOW the target")
    }'
fi
SCRIPT
xvfb-run -a -s '-screen 0 1280x1024x24' sh "$script"
rm -f "$script"
