#!/usr/bin/env bash
# Regenerates the encoder fixtures: SPS units from x264/x265/libx264 and short
# RTP streams (RFC 4571 framing: 16-bit length + packet) from the RTP payloaders.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

src() { echo "videotestsrc num-buffers=$1 ! video/x-raw,format=$2,width=$3,height=$4,framerate=$5"; }

# Elementary streams; only their SPS is kept.
gst-launch-1.0 -q $(src 1 I420 1920 1080 25/1) ! x264enc ! video/x-h264,profile=high,stream-format=byte-stream ! filesink location="$work/h264_high_1080p25.es"
gst-launch-1.0 -q $(src 1 I420 640 360 30/1) ! x264enc ! video/x-h264,profile=constrained-baseline,stream-format=byte-stream ! filesink location="$work/h264_cbaseline_360p30.es"
gst-launch-1.0 -q $(src 2 I420 1920 1080 30000/1001) ! x264enc interlaced=true ! video/x-h264,profile=main,stream-format=byte-stream ! filesink location="$work/h264_main_1080i2997.es"
gst-launch-1.0 -q $(src 1 Y444 352 288 25/1) ! x264enc ! video/x-h264,profile=high-4:4:4,stream-format=byte-stream ! filesink location="$work/h264_high444_cif25.es"
gst-launch-1.0 -q $(src 1 I420 1920 1080 25/1) ! x265enc ! video/x-h265,stream-format=byte-stream ! filesink location="$work/h265_main_1080p.es"
gst-launch-1.0 -q $(src 1 I420_10LE 1280 720 25/1) ! x265enc ! video/x-h265,stream-format=byte-stream ! filesink location="$work/h265_main10_720p.es"
gst-launch-1.0 -q videotestsrc num-buffers=1 ! video/x-raw,width=352,height=288 ! x265enc ! video/x-h265,stream-format=byte-stream ! filesink location="$work/h265_rext444_cif.es"
ffmpeg -loglevel error -y -f lavfi -i testsrc=size=1280x720:rate=30000/1001 -frames:v 1 -c:v libx264 -profile:v main -pix_fmt yuv420p -f h264 "$work/ffmpeg_main_720p2997.es"

python3 - "$work" <<'PY'
import pathlib, re, sys
work = pathlib.Path(sys.argv[1])
for es in sorted(work.glob("*.es")):
    data = es.read_bytes()
    units = [u.rstrip(b"\x00") for u in re.split(rb"\x00\x00\x01", data)]
    units = [u for u in units if u]
    h265 = es.name.startswith("h265")
    sps = next(u for u in units if ((u[0] >> 1) & 0x3F) == 33) if h265 else \
          next(u for u in units if (u[0] & 0x1F) == 7)
    pathlib.Path(es.stem + ".sps").write_bytes(sps)
PY

# Short RTP streams: three frames of 320x240, packets of at most 1400 bytes.
gst-launch-1.0 -q $(src 3 I420 320 240 25/1) ! x264enc key-int-max=2 ! video/x-h264,profile=high ! rtph264pay mtu=1400 pt=96 ssrc=0x11223344 seqnum-offset=65530 config-interval=-1 aggregate-mode=zero-latency ! rtpstreampay ! filesink location=h264_320x240.rtpstream
gst-launch-1.0 -q $(src 3 I420 320 240 25/1) ! x265enc key-int-max=2 ! rtph265pay mtu=1400 pt=97 ssrc=0x55667788 seqnum-offset=100 config-interval=-1 aggregate-mode=zero-latency ! rtpstreampay ! filesink location=h265_320x240.rtpstream
