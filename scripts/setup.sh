#!/usr/bin/env bash
# Installs what is missing on a Debian 12 machine: Debian packages and the client's npm packages.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake pkg-config clang libclang-rt-14-dev
  libboost-dev nlohmann-json3-dev libsqlite3-dev libsodium-dev libicu-dev libgtest-dev googletest
  libgtk-3-dev libwebkit2gtk-4.1-dev fonts-noto-cjk fonts-noto-color-emoji
  libcairo2-dev libpango1.0-dev poppler-utils libqrencode-dev libpng-dev zbar-tools
  chromium webkit2gtk-driver xvfb xauth x11-utils xdotool imagemagick
)

missing=()
for package in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "setup: installing ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The client's tools need Node.js 20.19 or newer.
if ! node -e 'const [a,b]=process.versions.node.split(".").map(Number); process.exit(a>20||(a===20&&b>=19)?0:1)' 2>/dev/null; then
  echo "setup: Node.js 20.19 or newer is required (found: $(node --version 2>/dev/null || echo none))" >&2
  exit 1
fi

# npm packages exactly as the committed lock file says; skipped when already in place.
stamp=client/node_modules/.lock-installed
if ! cmp -s client/package-lock.json "$stamp" 2>/dev/null; then
  echo "setup: installing the client's npm packages"
  (cd client && npm ci --no-audit --no-fund --loglevel=error)
  cp client/package-lock.json "$stamp"
fi
