"""Recovery files written by hand for tests: the packets that describe a set, with whatever slice size and
slice checksums a test chooses, as someone who wants to hurt a run could write them."""

import hashlib
import os
import struct
import zlib

MAGIC = b"PAR2\0PKT"
MAIN = b"PAR 2.0\0Main\0\0\0\0"
DESCRIPTION = b"PAR 2.0\0FileDesc"
CHECKSUMS = b"PAR 2.0\0IFSC\0\0\0\0"


def packet(set_id, kind, body):
    rest = set_id + kind + body
    return MAGIC + struct.pack("<Q", 64 + len(body)) + hashlib.md5(rest).digest() + rest


def padded(data):
    return data + b"\0" * (-len(data) % 4)


def recovery_index(folder, pieces, slice_size, slices="right"):
    """The bytes of an index file describing the files `pieces` (names in `folder`) with slices of
    `slice_size` bytes: their checksums "right" (of the slice's own bytes: the padding of a last slice is
    left out, so only whole slices match), "wrong" (every one) or "none" (no checksum packets)."""
    described = []
    for name in pieces:
        with open(os.path.join(folder, name), "rb") as f:
            data = f.read()
        head = hashlib.md5(data[:16384]).digest()
        file_id = hashlib.md5(head + struct.pack("<Q", len(data)) + name.encode()).digest()
        described.append((file_id, hashlib.md5(data).digest(), head, data, name))
    described.sort(key=lambda d: d[0][::-1])
    main = struct.pack("<QI", slice_size, len(described)) + b"".join(d[0] for d in described)
    set_id = hashlib.md5(main).digest()
    out = packet(set_id, MAIN, main)
    for file_id, whole, head, data, name in described:
        body = file_id + whole + head + struct.pack("<Q", len(data)) + padded(name.encode())
        out += packet(set_id, DESCRIPTION, body)
        if slices != "none":
            listed = b""
            for at in range(0, len(data), slice_size):
                piece = data[at:at + slice_size] if slices == "right" else b"wrong"
                listed += hashlib.md5(piece).digest() + struct.pack("<I", zlib.crc32(piece))
            out += packet(set_id, CHECKSUMS, file_id + listed)
    return out
