#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs one fuzz target from its seed corpus for LUMETO_FUZZ_SECONDS (default 30), in a scratch
# corpus folder so the repository's seeds stay as they are. Exits non-zero on a finding.
set -euo pipefail
target=$(realpath "$1") seeds=$(realpath "$2")
seconds=${LUMETO_FUZZ_SECONDS:-30}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$seeds/." "$work/"
cd "$work"
"$target" -max_total_time="$seconds" -rss_limit_mb=1024 -timeout=10 -max_len=8192 -print_final_stats=1 "$work"
