# Sourced by test.sh: a private X server on the first free display, named in KESTROW_TEST_DISPLAY.
display=90
while [[ -e "/tmp/.X11-unix/X$display" || -e "/tmp/.X$display-lock" ]]; do display=$((display + 1)); done
Xvfb ":$display" -noreset -nolisten tcp -screen 0 1280x800x24 >/dev/null 2>&1 &
service_pids+=("$!")
for _ in $(seq 1 100); do
  [[ -e "/tmp/.X11-unix/X$display" ]] && break
  sleep 0.05
done
export KESTROW_TEST_DISPLAY=":$display"
