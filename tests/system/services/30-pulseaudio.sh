# Sourced by test.sh: a private PulseAudio server whose only sink is a null sink, "test_sink", for the
# sound tests to play into and record from (its monitor is "test_sink.monitor"). Everything it
# writes (socket, cookie, pid file, log) stays in the build directory, and nothing of the user's
# own sound server is touched. Exports PULSE_SERVER for the tests and KESTROW_TEST_PULSE_SINK.
pulse_dir="${build:-$root/build}/test-services/pulseaudio"
rm -rf "$pulse_dir"
mkdir -p "$pulse_dir"
mkdir -m 700 "$pulse_dir/runtime" "$pulse_dir/config"
# Started in the foreground of a background job, so that $! is the daemon itself. It gets a session
# bus address that leads nowhere: on the user's own bus it would find the names of the user's sound
# server taken and quit.
HOME="$pulse_dir" XDG_RUNTIME_DIR="$pulse_dir/runtime" XDG_CONFIG_HOME="$pulse_dir/config" \
  DBUS_SESSION_BUS_ADDRESS="unix:path=$pulse_dir/no-session-bus" \
  pulseaudio --daemonize=no --exit-idle-time=-1 --system=false -n --disable-shm=yes \
  --log-target=file:"$pulse_dir/pulseaudio.log" \
  -L "module-null-sink sink_name=test_sink rate=44100 channels=2" \
  -L "module-native-protocol-unix auth-anonymous=1 socket=$pulse_dir/native" \
  >/dev/null 2>&1 &
service_pids+=("$!")
# The daemon itself, for the tests that make it hang (SIGSTOP) and go on again (SIGCONT).
export KESTROW_TEST_PULSE_PID="$!"
export PULSE_SERVER="unix:$pulse_dir/native"
export PULSE_COOKIE="$pulse_dir/cookie"
export KESTROW_TEST_PULSE_SINK=test_sink
for _ in $(seq 1 100); do
  pactl info >/dev/null 2>&1 && break
  sleep 0.05
done
pactl info >/dev/null 2>&1 || echo "30-pulseaudio.sh: PulseAudio did not start; see $pulse_dir/pulseaudio.log" >&2
