#!/usr/bin/python3
"""A stand-in for the desktop portal on a private bus, for tests.

Owns org.freedesktop.portal.Desktop and serves FileChooser.OpenFile/SaveFile
and Settings.Read. Each chooser call takes the next scripted answer (the last
one repeats) and is recorded as one JSON line. SIGUSR1 emits the next scripted
color-scheme change.

Answers:
  uri:URI        Response 0 with uris [URI]
  cancel         Response 1
  code2          Response 2
  none           never answers
  error          the call fails with a D-Bus error
  changed:URI    returns a handle of its own choosing and answers there
  forged:URI     first a Response with file:///forged from another
                 connection and one of its own on another path, then URI
  body:GVARIANT  a Response whose body is the given GVariant text
"""

import argparse
import json
import signal
import sys

from gi.repository import Gio, GLib

INTROSPECTION = """
<node>
  <interface name="org.freedesktop.portal.FileChooser">
    <method name="OpenFile">
      <arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="o" direction="out"/>
    </method>
    <method name="SaveFile">
      <arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="o" direction="out"/>
    </method>
  </interface>
  <interface name="org.freedesktop.portal.Settings">
    <method name="Read">
      <arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="v" direction="out"/>
    </method>
    <signal name="SettingChanged">
      <arg type="s"/><arg type="s"/><arg type="v"/>
    </signal>
  </interface>
</node>
"""

REQUEST = "org.freedesktop.portal.Request"


def plain(value):
    """Options as JSON: byte arrays become lists of numbers."""
    if isinstance(value, (list, tuple)):
        return [plain(v) for v in value]
    if isinstance(value, dict):
        return {k: plain(v) for k, v in value.items()}
    if isinstance(value, bytes):
        return list(value)
    return value


class FakePortal:
    def __init__(self, args):
        self.args = args
        self.answers = list(args.answer) or ["cancel"]
        self.calls = 0
        self.theme_changes = list(args.theme_change)
        self.connection = None
        self.forger = None

    def next_answer(self):
        answer = self.answers[min(self.calls, len(self.answers) - 1)]
        self.calls += 1
        return answer

    def record(self, method, params):
        parent, title, options = params.unpack()
        line = json.dumps({"method": method, "parent": parent, "title": title,
                           "options": plain(options)}, sort_keys=True, ensure_ascii=False)
        with open(self.args.record, "a", encoding="utf-8") as out:
            out.write(line + "\n")

    def respond(self, path, body):
        self.connection.emit_signal(None, path, REQUEST, "Response", body)
        return False

    def on_call(self, connection, sender, path, interface, method, params, invocation):
        if interface == "org.freedesktop.portal.Settings":
            return self.on_read(params, invocation)
        self.record(method, params)
        answer = self.next_answer()
        if answer == "error":
            invocation.return_dbus_error("org.freedesktop.portal.Error.Failed", "scripted failure")
            return
        token = params.unpack()[2].get("handle_token", "t")
        prefix = "/org/freedesktop/portal/desktop/request/" + sender[1:].replace(".", "_")
        handle = prefix + "/" + token
        kind, _, rest = answer.partition(":")
        if kind == "changed":
            handle = "/org/freedesktop/portal/desktop/request/legacy/" + token
        invocation.return_value(GLib.Variant("(o)", (handle,)))

        def ok(uri):
            return GLib.Variant("(ua{sv})", (0, {"uris": GLib.Variant("as", [uri])}))

        if kind in ("uri", "changed"):
            body = ok(rest)
        elif kind == "cancel":
            body = GLib.Variant("(ua{sv})", (1, {}))
        elif kind == "code2":
            body = GLib.Variant("(ua{sv})", (2, {}))
        elif kind == "body":
            body = GLib.Variant.parse(None, rest, None, None)
        elif kind == "forged":
            self.forger.emit_signal(sender, handle, REQUEST, "Response", ok("file:///forged"))
            self.connection.emit_signal(sender, prefix + "/other", REQUEST, "Response",
                                        ok("file:///wrong-path"))
            body = ok(rest)
        else:  # none
            return
        GLib.idle_add(self.respond, handle, body)

    def on_read(self, params, invocation):
        name_space, key = params.unpack()
        if (name_space, key) != ("org.freedesktop.appearance", "color-scheme") or \
                self.args.color_scheme is None:
            invocation.return_dbus_error("org.freedesktop.portal.Error.NotFound",
                                         "Requested setting not found")
            return
        value = GLib.Variant.parse(None, self.args.color_scheme, None, None)
        invocation.return_value(GLib.Variant("(v)", (GLib.Variant("v", value),)))

    def on_usr1(self):
        if self.theme_changes:
            value = GLib.Variant.parse(None, self.theme_changes.pop(0), None, None)
            self.connection.emit_signal(
                None, "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings",
                "SettingChanged",
                GLib.Variant("(ssv)", ("org.freedesktop.appearance", "color-scheme", value)))
        return True

    def run(self):
        flags = (Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
                 | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
        self.connection = Gio.DBusConnection.new_for_address_sync(self.args.address, flags)
        self.forger = Gio.DBusConnection.new_for_address_sync(self.args.address, flags)
        node = Gio.DBusNodeInfo.new_for_xml(INTROSPECTION)
        for interface in node.interfaces:
            self.connection.register_object("/org/freedesktop/portal/desktop", interface,
                                            self.on_call, None, None)
        loop = GLib.MainLoop()
        GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR1, self.on_usr1)
        GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)

        def acquired(*_):
            print("ready", flush=True)

        Gio.bus_own_name_on_connection(self.connection, "org.freedesktop.portal.Desktop",
                                       Gio.BusNameOwnerFlags.NONE, acquired, None)
        loop.run()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--address", required=True)
    parser.add_argument("--record", required=True)
    parser.add_argument("--answer", action="append", default=[])
    parser.add_argument("--color-scheme", help="GVariant text of the setting, e.g. 'uint32 2'")
    parser.add_argument("--theme-change", action="append", default=[])
    FakePortal(parser.parse_args()).run()


if __name__ == "__main__":
    sys.exit(main())
