#!/usr/bin/env bash
# The browser checks (tests/web/browser_checks.mjs) against the web preset's site: installs
# puppeteer-core (the exact version in tests/web/package.json, no lock file, no install scripts, no
# browser download: it drives Debian's chromium) into the build tree, then runs the checks in one
# headless browser session; the desktop program gives the pictures the page's must match.
# Usage: bash tests/web/run.sh [WEB_BUILD_DIR] [DESKTOP_PROGRAM]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/web}
program=${2:-build/debug/bin/toyworkshop}
site=$build/site
modules=$build/browser-test
export NODE_PATH=/usr/share/nodejs

[ -f "$site/toyworkshop.wasm" ] || { echo "run.sh: no $site/toyworkshop.wasm: build the web preset first" >&2; exit 2; }
[ -x "$program" ] || { echo "run.sh: no desktop program $program: build the debug preset first" >&2; exit 2; }

mkdir -p "$modules"
if ! cmp -s tests/web/package.json "$modules/package.json" || [ ! -d "$modules/node_modules/puppeteer-core" ]; then
  cp tests/web/package.json "$modules/package.json"
  (cd "$modules" && PUPPETEER_SKIP_DOWNLOAD=1 npm install --no-package-lock --no-audit --no-fund --ignore-scripts --loglevel=error)
fi

node tests/web/browser_checks.mjs --site "$site" --desktop "$program" --modules "$modules" --out "$modules/out"
