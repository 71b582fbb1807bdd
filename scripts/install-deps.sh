#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Ondrel need.
# Idempotent: packages already present are left as they are.
set -euo pipefail

packages=(
  # toolchain
  build-essential g++ cmake ninja-build pkg-config ccache
  clang-14 libclang-rt-14-dev clang-format-14
  # libraries
  libfmt-dev libexpected-dev libasio-dev libssl-dev uuid-dev zlib1g-dev libpng-dev
  libharfbuzz-dev
  # the desktop portal (file chooser, light or dark theme) and a private bus for its tests
  libdbus-1-dev dbus-daemon
  # fonts built into the program
  fonts-dejavu-core fonts-hack fonts-inter fonts-inter-variable fonts-noto-cjk
  # the window: Dear ImGui (with Debian's stb), SDL2 and OpenGL
  libimgui-dev libstb-dev libsdl2-dev libgl-dev libgl1-mesa-dri
  # X11 window moves and the rounded window shape (Xlib, the Shape extension)
  libx11-dev libxext-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
  # real peers and capture tools for tests and fixtures
  python3 python3-gi gir1.2-gst-rtsp-server-1.0 gstreamer1.0-tools
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-plugins-ugly gstreamer1.0-libav ffmpeg tcpdump tshark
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

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

# Some Node.js builds bring npm along and conflict with Debian's npm package.
if ! command -v npm >/dev/null 2>&1; then
  missing+=(npm)
fi

if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  # tshark asks whether non-root users may capture; answer once, quietly.
  echo "wireshark-common wireshark-common/install-setuid boolean false" | "${sudo_cmd[@]}" debconf-set-selections 2>/dev/null || true
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The browser test's npm packages, exactly as locked; again only after the
# lock file changed. The test drives Debian's Chromium, so no browser download.
browser_tests="$(cd "$(dirname "$0")/.." && pwd)/testing/browser"
if [ ! "$browser_tests/node_modules/.package-lock.json" -nt "$browser_tests/package-lock.json" ]; then
  (cd "$browser_tests" &&
    PUPPETEER_SKIP_DOWNLOAD=1 PUPPETEER_SKIP_CHROME_DOWNLOAD=1 \
      PUPPETEER_SKIP_CHROME_HEADLESS_SHELL_DOWNLOAD=1 \
      npm ci --no-audit --no-fund --loglevel=error)
fi
