# shellcheck shell=bash
# Sourced by run.sh. Without a display the game draws with SDL's offscreen
# driver and, unless ALSOFT_DRIVERS names one, plays its sound into OpenAL's
# null driver: a machine without a display seldom has a sound device, and
# opening the system's one there only prints its errors.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${SDL_VIDEODRIVER:-}" ]; then
  echo "run.sh: no display found; using SDL's offscreen video driver (nothing will be shown)."
  export SDL_VIDEODRIVER=offscreen
  if [ -z "${ALSOFT_DRIVERS:-}" ]; then
    echo "run.sh: and OpenAL's null sound driver (nothing will be heard)."
    export ALSOFT_DRIVERS=null
  fi
fi
