#!/usr/bin/env bash
# The purchase-under-kills trials of the suite, many more of them: a child process buys and
# refunds in a loop and is killed at a random moment; every trial checks that the coins left on
# disk match what is owned. Usage: bench/store_kills.sh [TRIALS] (default 3000; dev build).
set -euo pipefail
cd "$(dirname "$0")/.."
trials="${1:-3000}"
bin=build/dev/tests/game_menu/test_game_menu
[ -x "$bin" ] || { echo "build the dev preset first ($bin is missing)" >&2; exit 2; }
BRAWLER_KILL_TRIALS="$trials" "$bin" --gtest_filter='PurchaseUnderKills.*'
