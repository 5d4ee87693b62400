#!/usr/bin/env bash
# The browser tests: builds the page (scripts/web.sh --build-only), installs playwright-core from
# npm and Chromium from Debian when missing, and drives the page in headless Chromium against
# a local score server (tests/web/browser_test.mjs). Extra arguments pick tests by name.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v chromium >/dev/null; then
  if [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends chromium
  else
    echo "chromium is missing. Run:"
    echo "  sudo apt-get install -y --no-install-recommends chromium"
    exit 1
  fi
fi
bash scripts/web.sh --build-only
native=${BUILD_DIR:-build}
cmake --build "$native" -j"${VELNOR_JOBS:-8}" --target velnor velnor-server
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
node tests/web/browser_test.mjs "${WEB_BUILD_DIR:-build-web}/page" "$native" "$@"
