#!/usr/bin/env bash
# A translation is in line with the sources: lupdate, run on a copy of the .ts as
# the target mirelda_lupdate runs it, changes nothing, and every text has its translation.
#
#   ts_current.sh LUPDATE SOURCE_DIR TS_FILE LUPDATE_ARGS...
set -u

if [ $# -lt 3 ]; then
    echo "usage: $0 LUPDATE SOURCE_DIR TS_FILE LUPDATE_ARGS..." >&2
    exit 2
fi
lupdate=$1 source_dir=$2 ts=$3
shift 3

dir=$(mktemp -d "${TMPDIR:-/tmp}/mirelda-ts.XXXXXX") || exit 1
trap 'rm -rf "$dir"' EXIT
copy="$dir/$(basename "$ts")"
cp "$ts" "$copy" || exit 1

(cd "$source_dir" && "$lupdate" "$@" -ts "$copy") || { echo "lupdate failed" >&2; exit 1; }
if ! diff -u "$ts" "$copy"; then
    echo "translations: $ts lags behind the sources; run the target mirelda_lupdate" >&2
    exit 1
fi
if grep -n 'type="unfinished"' "$ts"; then
    echo "translations: the texts above have no translation yet" >&2
    exit 1
fi
echo "translations: $(grep -c '<translation>' "$ts") texts, all translated, in line with the sources"
