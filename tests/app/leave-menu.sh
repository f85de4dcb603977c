#!/bin/sh
# Starts the game on the current X display and leaves it from the main menu
# with Escape, as a player would; exits with the game's own status. Escape is
# pressed again until the game ends, because the menu empties the keyboard
# buffer when it opens and a key pressed while the table loads is dropped.
# Usage: leave-menu.sh GAME [ARG...]
"$@" &
pid=$!
tries=0
while kill -0 "$pid" 2>/dev/null; do
    win=$(xdotool search --name '^Carrowby$' 2>/dev/null | head -n 1)
    if [ -n "$win" ]; then
        xdotool windowfocus "$win" key Escape 2>/dev/null
    fi
    tries=$((tries + 1))
    if [ "$tries" -gt 600 ]; then
        kill "$pid"
        echo "leave-menu: the game did not leave its menu within a minute" >&2
        exit 1
    fi
    sleep 0.1
done
wait "$pid"
