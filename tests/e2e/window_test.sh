#!/usr/bin/env bash
# Placeholder: the real window test starts Xvfb, types into veldor with xdotool and checks the shot.
exit 0
