#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Ondrel need,
# and the browser test's npm packages; with --program only what building and
# running the program needs. Idempotent: what is present is left as it is.
set -euo pipefail

# What building and running the program needs.
program_packages=(
  build-essential g++ cmake ninja-build pkg-config ccache
  # libraries
  libfmt-dev libexpected-dev libasio-dev libssl-dev uuid-dev zlib1g-dev libpng-dev
  libharfbuzz-dev
  # the desktop portal (file chooser, light or dark theme)
  libdbus-1-dev
  # fonts built into the program
  fonts-dejavu-core fonts-hack fonts-inter fonts-inter-variable fonts-noto-cjk
  # the window: Dear ImGui (with Debian's stb), SDL2 and OpenGL
  libimgui-dev libstb-dev libsdl2-dev libgl-dev libgl1-mesa-dri
  # X11 window moves and the rounded window shape (Xlib, the Shape extension);
  # the connection's own ids for the X error handler (Xlib's XCB side)
  libx11-dev libxext-dev libx11-xcb-dev
  # the live wall's decoder and recorder
  ffmpeg
)
# What the tests, benchmarks, fuzzing and format checks add.
test_packages=(
  clang-14 libclang-rt-14-dev clang-format-14
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
  # a private bus for the fake desktop portal
  dbus-daemon
  # real peers and capture tools for tests and fixtures
  python3 python3-gi gir1.2-gst-rtsp-server-1.0 gstreamer1.0-tools
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-plugins-ugly gstreamer1.0-libav tcpdump tshark
  # network namespaces with random packet drop for the probe's loss test
  iproute2 nftables
  # PDF validators
  qpdf poppler-utils
  # a real window for the screenshot test: X server without a screen, Mesa's llvmpipe
  xvfb xauth
  # a real window manager for the chrome test, driven by xdotool
  openbox xdotool x11-utils
  # a real browser for the HTML report test, driven by puppeteer-core from npm
  chromium nodejs
)

# --program: only what `make run` needs (no test packages, no npm).
program_only=false
if [ "${1:-}" = --program ]; then program_only=true; fi
packages=("${program_packages[@]}")
if [ "$program_only" = false ]; then packages+=("${test_packages[@]}"); fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

# Some Node.js builds bring npm along and conflict with Debian's npm package.
if [ "$program_only" = false ] && ! command -v npm >/dev/null 2>&1; then
  missing+=(npm)
fi

if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  # tshark asks whether non-root users may capture; answer once, quietly.
  echo "wireshark-common wireshark-common/install-setuid boolean false" | "${sudo_cmd[@]}" debconf-set-selections 2>/dev/null || true
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

[ "$program_only" = true ] && exit 0

# The browser test's npm packages, exactly as locked; again only after the
# lock file changed. The test drives Debian's Chromium, so no browser download.
browser_tests="$(cd "$(dirname "$0")/.." && pwd)/testing/browser"
if [ ! "$browser_tests/node_modules/.package-lock.json" -nt "$browser_tests/package-lock.json" ]; then
  (cd "$browser_tests" &&
    PUPPETEER_SKIP_DOWNLOAD=1 PUPPETEER_SKIP_CHROME_DOWNLOAD=1 \
      PUPPETEER_SKIP_CHROME_HEADLESS_SHELL_DOWNLOAD=1 \
      npm ci --no-audit --no-fund --loglevel=error)
fi
