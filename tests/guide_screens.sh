#!/bin/sh
# The user guide's screenshots are current: docs/guide/screens.sh makes them again and each
# must equal the one in docs/guide/ byte for byte, none missing and none extra.
#   guide_screens.sh BUILD_DIR
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
fresh=$(mktemp -d "${TMPDIR:-/tmp}/qm-guide-check.XXXXXX")
trap 'rm -rf "$fresh"' EXIT
sh "$root/docs/guide/screens.sh" "$1" "$fresh" >/dev/null
status=0
for f in "$fresh"/*.png; do
    name=$(basename "$f")
    if [ ! -f "$root/docs/guide/$name" ]; then
        echo "docs/guide/$name is missing (make guide-screens)" >&2
        status=1
    elif ! cmp -s "$f" "$root/docs/guide/$name"; then
        echo "docs/guide/$name is out of date (make guide-screens, then look at it)" >&2
        status=1
    fi
done
for f in "$root"/docs/guide/*.png; do
    [ -f "$fresh/$(basename "$f")" ] || { echo "docs/guide/$(basename "$f") is no longer made" >&2; status=1; }
done
[ $status -eq 0 ] && echo "the guide's screenshots are current"
exit $status
