# Sourced by the system tests that look at the real program's window: screenshots of the
# 980 x 660 window at ($window_x, $window_y) into $work, and what they show. The caller sets
# work, window_x, window_y and fail().

# The two switches of the settings form, in window coordinates.
sound_switch_region="56x32+690+366"
notifications_switch_region="56x32+690+435"

# shot: a screenshot of the window, the latest one for the helpers below.
shot() {
  import -window root -crop "980x660+$window_x+$window_y" +repage "$work/shot.png"
}
# crop <region> <file>: a part of the latest screenshot.
crop() { convert "$work/shot.png" -crop "$1" +repage "$2"; }
# count <colour> [region]: pixels of exactly that colour in the latest screenshot.
count() {
  convert "$work/shot.png" ${2:+-crop "$2" +repage} -fill black +opaque "$1" -fill white -opaque "$1" \
    -format '%[fx:round(mean*w*h)]' info:
}
same() { [[ "$(compare -metric AE "$1" "$2" null: 2>&1 || true)" == "0" ]]; }

# until <what> <command...>: screenshots until the command holds, for at most 10 s.
until_shown() {
  local what="$1"
  shift
  for _ in $(seq 1 100); do
    shot
    if "$@"; then return 0; fi
    sleep 0.1
  done
  fail "not seen within 10 s: $what"
}
setup_panel() { (($(count '#53B5EA') > 2000 && $(count '#33353A') < 500)); }
active_panel() { (($(count '#33353A') > 2000)); }
settings_form() {
  # Both switches drawn in full: the rows of the form, not the home card behind a fading page.
  crop "$sound_switch_region" "$work/sound.png"
  crop "$notifications_switch_region" "$work/notifications.png"
  (($(count '#2D2E32' "$sound_switch_region") < 1000)) && same "$work/sound.png" "$work/notifications.png"
}
