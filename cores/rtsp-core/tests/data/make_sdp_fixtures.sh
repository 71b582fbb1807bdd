#!/usr/bin/env bash
# Regenerates the encoder SDP fixtures: ffmpeg's RTP muxer writes the session
# description it would announce (packets go to a loopback port nobody reads).
set -euo pipefail
cd "$(dirname "$0")"
src="-re -f lavfi -i testsrc=size=640x360:rate=25 -frames:v 2 -pix_fmt yuv420p -flags +global_header"
ffmpeg -loglevel error -y $src -c:v libx264 -profile:v high -f rtp -sdp_file ffmpeg_h264.sdp rtp://127.0.0.1:45004
ffmpeg -loglevel error -y $src -c:v libx265 -f rtp -sdp_file ffmpeg_h265.sdp rtp://127.0.0.1:45006
