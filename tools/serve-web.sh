#!/usr/bin/env bash
# Serves the browser build (cmake --preset web && cmake --build --preset web) on this machine only,
# for a person to try it: bash tools/serve-web.sh [PORT] [SITE_DIR]. Stop it with Ctrl+C.
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-8080}
site=${2:-build/web/site}
if [ ! -f "$site/index.html" ] || [ ! -f "$site/toyworkshop.wasm" ]; then
  echo "serve-web: no built page in $site; build it first: cmake --preset web && cmake --build --preset web" >&2
  exit 2
fi
echo "Open http://127.0.0.1:$port/ (add ?seed=N, ?autoplay=1, ?fast=1, ?monkey=N, ?level=NAME); Ctrl+C stops."
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site"
