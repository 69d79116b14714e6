#!/bin/sh
# SHOW ANI for ten seconds on the simulated board, first without the panel
# window, then with it open, on one virtual X server: the frame rate each
# reaches and their ratio. The window should cost at most a tenth of the
# frame rate. Reports figures; never fails.
#   bench/panel_window_ani.sh [path/to/vorn] [milliseconds]
vorn=$(readlink -f "${1:-build/vorn}")
ms=${2:-10000}
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "xvfb-run is missing: nothing measured"
    exit 0
fi
cat > /tmp/vorn-panel-ani.$$ <<SCRIPT
rate() {
    printf 'init\nshow ani st=$ms r=0\nq\n' |
        VORN_ADAPTER=sim VORN_PANEL="\$1" "$vorn" 2>&1 | sed -n 's/^Frame rate: \([0-9]*\) fps.*/\1/p'
}
without=\$(rate "")
with=\$(rate window)
echo "SHOW ANI, $ms ms, 320x240 RGB 8:8:8 main layer on the simulated board"
echo "  without the panel window  \${without:-?} fps"
echo "  with the panel window     \${with:-?} fps"
if [ -n "\$without" ] && [ -n "\$with" ] && [ "\$without" -gt 0 ]; then
    awk -v a="\$with" -v b="\$without" 'BEGIN {
        r = a / b
        printf "  ratio                     %.3f  %s (at most 10 %% lost)\n", r, r >= 0.9 ? "meets the target" : "BELOW the target"
    }'
fi
SCRIPT
xvfb-run -a -s '-screen 0 1280x1024x24' sh /tmp/vorn-panel-ani.$$
rm -f /tmp/vorn-panel-ani.$$
