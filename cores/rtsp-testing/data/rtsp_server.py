#!/usr/bin/python3
# A local RTSP server on 127.0.0.1 for the client tests: /live answers only
# Digest credentials (user "user", password "pa ss"). Prints the bound port
# and its process id, then serves until killed.
#
# Without options /live is a small JPEG picture. --codec h264 sends H.264
# (320x240, 10 fps) instead, and --audio pcmu adds a G.711 mu-law track, as
# many cameras send.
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
}
AUDIO = {
    "none": "",
    "pcmu": (" audiotestsrc is-live=1 wave=sine ! audio/x-raw,rate=8000,channels=1 "
             "! mulawenc ! rtppcmupay name=pay1 pt=0"),
}

parser = argparse.ArgumentParser()
parser.add_argument("--codec", choices=sorted(VIDEO), default="jpeg")
parser.add_argument("--audio", choices=sorted(AUDIO), default="none")
args = parser.parse_args()

Gst.init(None)
server = GstRtspServer.RTSPServer()
server.set_address("127.0.0.1")
server.set_service("0")

factory = GstRtspServer.RTSPMediaFactory()
factory.set_launch("( " + VIDEO[args.codec] + AUDIO[args.audio] + " )")
factory.set_shared(True)
factory.add_role_from_structure(Gst.Structure.from_string(
    "user, media.factory.access=(boolean)true, media.factory.construct=(boolean)true")[0])
server.get_mount_points().add_factory("/live", factory)

auth = GstRtspServer.RTSPAuth()
auth.set_supported_methods(GstRtsp.RTSPAuthMethod.DIGEST)
token = GstRtspServer.RTSPToken()
token.set_string("media.factory.role", "user")
auth.add_digest("user", "pa ss", token)
server.set_auth(auth)

server.attach(None)
print(server.get_bound_port(), os.getpid(), flush=True)
GLib.MainLoop().run()
