# SPDX-License-Identifier: MIT
"""Every call of the module gives back what it took: the process's open
descriptors are the same after each call as before it, on every kind of
source and on the paths that fail, and repeating a call does not grow them."""
import io
import os
import tarfile

import pytest

import orvtype

PNG = b"\x89PNG\r\n\x1a\n\0\0\0\rIHDR" + b"\0" * 40

pytestmark = pytest.mark.skipif(not os.path.isdir("/proc/self/fd"), reason="needs /proc/self/fd")


def open_descriptors():
    return sorted(os.listdir("/proc/self/fd"))


class Unreadable(io.RawIOBase):
    """A stream whose every read fails."""

    def readable(self):
        return True

    def readinto(self, buffer):
        raise OSError(5, "the device failed")


def calls(folder):
    png = os.path.join(folder, "picture.png")
    with open(png, "wb") as f:
        f.write(PNG)
    missing = os.path.join(folder, "missing.png")
    fifo = os.path.join(folder, "fifo")
    os.mkfifo(fifo)
    archive = os.path.join(folder, "pictures.tar")
    with tarfile.open(archive, "w") as tar:
        tar.add(png, arcname="a.png")
        tar.add(png, arcname="b.png")
    return [
        ("identify", lambda: orvtype.identify(PNG)),
        ("identify_file", lambda: orvtype.identify_file(png)),
        ("identify_file, missing", lambda: orvtype.identify_file(missing)),
        ("identify_file, a folder", lambda: orvtype.identify_file(folder)),
        ("identify_file, a FIFO", lambda: orvtype.identify_file(fifo)),
        ("identify_stream", lambda: orvtype.identify_stream(io.BytesIO(PNG))),
        ("identify_stream, failing reads", lambda: orvtype.identify_stream(Unreadable())),
        ("identify_installed", lambda: orvtype.identify_installed(PNG, [0x6800])),
        ("describe", lambda: orvtype.describe(PNG)),
        ("describe_file", lambda: orvtype.describe_file(png)),
        ("describe_file, missing", lambda: orvtype.describe_file(missing)),
        ("describe_stream", lambda: orvtype.describe_stream(io.BytesIO(PNG))),
        ("describe_members", lambda: orvtype.describe_members(archive)),
        ("describe_members, missing", lambda: orvtype.describe_members(missing)),
    ]


def test_every_call_closes_what_it_opens(tmp_path):
    for label, call in calls(str(tmp_path)):
        before = open_descriptors()
        for _ in range(3):
            try:
                call()
            except (OSError, ValueError, orvtype.OrvtypeError):
                pass  # the failing paths: their descriptors must be closed too
            except ImportError as error:  # describe_members without its archive reader
                pytest.skip(str(error))
        assert open_descriptors() == before, label
