#!/usr/bin/env python3
"""x-resources.py DISPLAY-NUMBER: gives a fresh Xvfb display a resource database.

Without one (no RESOURCE_MANAGER property on the root window and no
~/.Xdefaults), Xlib reads the resource files again at every look-up, and
Wine looks a resource up at every selection of a smoothed font: a text-heavy
frame spends most of its time opening missing files. One harmless resource
makes Xlib load the database once. Talks the X protocol over the display's
local socket; any failure is reported and ignored (only speed depends on it).
"""
import socket
import struct
import sys

RESOURCES = b"tolvar.harness:\ttrue\n"
XA_RESOURCE_MANAGER = 23  # predefined atoms
XA_STRING = 31


def read_exactly(sock, n):
    data = b""
    while len(data) < n:
        chunk = sock.recv(n - len(data))
        if not chunk:
            raise OSError("the X server closed the connection")
        data += chunk
    return data


def main():
    number = sys.argv[1].lstrip(":")
    sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    sock.settimeout(5)
    sock.connect(f"/tmp/.X11-unix/X{number}")
    sock.sendall(struct.pack("<BxHHHHxx", ord("l"), 11, 0, 0, 0))
    status, _, _, _, length = struct.unpack("<BBHHH", read_exactly(sock, 8))
    body = read_exactly(sock, length * 4)
    if status != 1:
        raise OSError("the X server refused the connection")
    vendor_length, _, _, formats = struct.unpack_from("<HHBB", body, 16)
    screen = 32 + (vendor_length + 3) // 4 * 4 + 8 * formats
    (root,) = struct.unpack_from("<I", body, screen)
    data = RESOURCES + b"\0" * (-len(RESOURCES) % 4)
    sock.sendall(struct.pack("<BBHIIIBxxxI", 18, 0, 6 + len(data) // 4, root, XA_RESOURCE_MANAGER, XA_STRING, 8,
                             len(RESOURCES)) + data)
    sock.sendall(struct.pack("<BxH", 43, 1))  # GetInputFocus: its reply shows the change was handled
    reply = read_exactly(sock, 32)
    if reply[0] != 1:
        raise OSError(f"the X server answered error {reply[1]}")
    sock.close()


if __name__ == "__main__":
    try:
        main()
    except (OSError, struct.error, IndexError) as e:
        print(f"x-resources: display {sys.argv[1:]}: {e} (text drawing stays slow)", file=sys.stderr)
