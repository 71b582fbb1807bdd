#!/usr/bin/python3
# A local RTSP server on 127.0.0.1 for the client tests: /live answers only
# Digest credentials (user "user", password "pa ss"). Prints the bound port
# and its process id once its stream flows, then serves until killed.
#
# Without options /live is a small JPEG picture. --codec h264 or h265 sends
# H.264 or H.265 (320x240, 10 fps) instead, and --audio pcmu or pcma adds a
# G.711 track, as many cameras send. --auth basic asks for Basic credentials
# instead; --tcp-only refuses UDP transports (461), as a camera behind a
# firewall that drops UDP appears; --address binds elsewhere than 127.0.0.1.
import argparse
import os

import gi

gi.require_version("Gst", "1.0")
gi.require_version("GstRtsp", "1.0")
gi.require_version("GstRtspServer", "1.0")
from gi.repository import GLib, Gst, GstRtsp, GstRtspServer  # noqa: E402

VIDEO = {
    "jpeg": ("videotestsrc is-live=1 ! video/x-raw,format=I420,width=160,height=120 "
             "! jpegenc ! rtpjpegpay name=pay0 pt=26"),
    "h264": ("videotestsrc is-live=1 ! video/x-raw,format=I420,width=320,height=240,framerate=10/1 "
             "! x264enc tune=zerolatency speed-preset=ultrafast key-int-max=10 bitrate=300 "
             "! rtph264pay name=pay0 pt=96 config-interval=1"),
    "h265": ("videotestsrc is-live=1 ! video/x-raw,format=I420,width=320,height=240,framerate=10/1 "
             "! x265enc tune=zerolatency speed-preset=ultrafast key-int-max=10 bitrate=300 "
             "! rtph265pay name=pay0 pt=96 config-interval=1"),
}
AUDIO = {
    "none": "",
    "pcmu": (" audiotestsrc is-live=1 wave=sine ! audio/x-raw,rate=8000,channels=1 "
             "! mulawenc ! rtppcmupay name=pay1 pt=0"),
    "pcma": (" audiotestsrc is-live=1 wave=sine ! audio/x-raw,rate=8000,channels=1 "
             "! alawenc ! rtppcmapay name=pay1 pt=8"),
}

parser = argparse.ArgumentParser()
parser.add_argument("--codec", choices=sorted(VIDEO), default="jpeg")
parser.add_argument("--audio", choices=sorted(AUDIO), default="none")
parser.add_argument("--auth", choices=["basic", "digest"], default="digest")
parser.add_argument("--tcp-only", action="store_true")
parser.add_argument("--address", default="127.0.0.1")
args = parser.parse_args()

Gst.init(None)
server = GstRtspServer.RTSPServer()
server.set_address(args.address)
server.set_service("0")

factory = GstRtspServer.RTSPMediaFactory()
factory.set_launch("( " + VIDEO[args.codec] + AUDIO[args.audio] + " )")
factory.set_shared(True)
# A camera's live stream cannot be sought. Left seekable, every PLAY with a
# Range header flushes the shared pipeline, and GStreamer 1.22 aborts the
# server now and then when a stream's segment is not back by the time it
# answers (gst_rtsp_media_get_rates: assertion failed). Publishing the clock
# with its offset makes the media unseekable.
factory.set_publish_clock_mode(GstRtspServer.RTSPPublishClockMode.CLOCK_AND_OFFSET)
if args.tcp_only:
    factory.set_protocols(GstRtsp.RTSPLowerTrans.TCP)
factory.add_role_from_structure(Gst.Structure.from_string(
    "user, media.factory.access=(boolean)true, media.factory.construct=(boolean)true")[0])
server.get_mount_points().add_factory("/live", factory)

auth = GstRtspServer.RTSPAuth()
token = GstRtspServer.RTSPToken()
token.set_string("media.factory.role", "user")
if args.auth == "basic":
    auth.set_supported_methods(GstRtsp.RTSPAuthMethod.BASIC)
    auth.add_basic(GstRtspServer.RTSPAuth.make_basic("user", "pa ss"), token)
else:
    auth.set_supported_methods(GstRtsp.RTSPAuthMethod.DIGEST)
    auth.add_digest("user", "pa ss", token)
server.set_auth(auth)

server.attach(None)
port = server.get_bound_port()

# The port is printed once a client of our own receives every track; that
# client stays for the server's life. The shared pipeline then runs like a
# camera's encoder: a test's client never waits for the encoder to start, nor
# for the server to build or tear down the pipeline, which holds the main
# loop (even OPTIONS goes unanswered meanwhile) for seconds on a busy machine.
# Should our client fail, or see nothing for a minute, the port is printed all
# the same and tests see the server as it is.
host = f"[{args.address}]" if ":" in args.address else args.address
keeper = Gst.Pipeline.new("keeper")
source = Gst.ElementFactory.make("rtspsrc")
keeper.add(source)
source.set_property("location", f"rtsp://{host}:{port}/live")
source.set_property("protocols", GstRtsp.RTSPLowerTrans.TCP)
source.set_property("latency", 0)
source.set_property("user-id", "user")
source.set_property("user-pw", "pa ss")
tracks = 1 if args.audio == "none" else 2
flowing = set()
announced = False


def announce():
    global announced
    if not announced:
        announced = True
        print(port, os.getpid(), flush=True)
    return False


def first_buffer(pad, info, name):
    flowing.add(name)
    if len(flowing) == tracks:
        GLib.idle_add(announce)
    return Gst.PadProbeReturn.REMOVE


def on_pad(element, pad):
    sink = Gst.ElementFactory.make("fakesink")
    sink.set_property("sync", False)
    keeper.add(sink)
    sink.sync_state_with_parent()
    pad.link(sink.get_static_pad("sink"))
    pad.add_probe(Gst.PadProbeType.BUFFER, first_buffer, pad.get_name())


def on_error(bus, message):
    announce()


source.connect("pad-added", on_pad)
bus = keeper.get_bus()
bus.add_signal_watch()
bus.connect("message::error", on_error)
GLib.timeout_add_seconds(60, announce)
keeper.set_state(Gst.State.PLAYING)
GLib.MainLoop().run()
