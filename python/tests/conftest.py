# SPDX-License-Identifier: MIT
"""Runs the tests against the module of this tree and a built library:
ORVTYPE_LIBRARY when it is set, else the first build under build/."""
import glob
import os
import sys

import pytest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "python"))

if not os.environ.get("ORVTYPE_LIBRARY"):
    built = sorted(glob.glob(os.path.join(ROOT, "build", "src", "liborvtype.so.*"))
                   + glob.glob(os.path.join(ROOT, "build", "*", "src", "liborvtype.so.*")))
    if built:
        os.environ["ORVTYPE_LIBRARY"] = built[0]


def corpus_dir():
    path = os.environ.get("ORV_CORPUS_DIR") or os.path.join(ROOT, "..", "shared", "corpus")
    return path if os.path.isfile(os.path.join(path, "manifest.tsv")) else None


@pytest.fixture(scope="session")
def library_file():
    path = os.environ.get("ORVTYPE_LIBRARY")
    if not path or not os.path.isfile(path):
        pytest.fail("no built library: build first, or set ORVTYPE_LIBRARY")
    return path
