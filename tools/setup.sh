#!/bin/sh
# Installs the Debian packages the build needs, and only those that are missing.
# Quiet and quick when everything is already there. `setup.sh fuzz` also installs clang
# and its sanitizer and libFuzzer run-times, for `make fuzz`.
set -eu

PACKAGES="g++ make cmake pkg-config zlib1g-dev libpng-dev libgtest-dev libsdl2-dev \
libadplug-dev \
hershey-fonts-data console-setup-linux xvfb xdotool x11-apps"
if [ "${1:-}" = fuzz ]; then
    PACKAGES="$PACKAGES clang libclang-rt-14-dev"
fi

missing=""
for p in $PACKAGES; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    case "$status" in
        *"install ok installed"*) ;;
        *) missing="$missing $p" ;;
    esac
done

[ -z "$missing" ] && exit 0

echo "setup: installing$missing"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then SUDO="sudo"; else
        echo "setup: these packages are missing and I am not root:$missing" >&2
        exit 1
    fi
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq >/dev/null
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing >/dev/null
