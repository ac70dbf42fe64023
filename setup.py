# SPDX-License-Identifier: MIT
"""Builds liborvtype with CMake and puts it next to the module, where the
module looks first, so that the installed package needs nothing beside it.
The metadata is in pyproject.toml."""
import os
import shutil
import subprocess

from setuptools import setup
from setuptools.command.build_py import build_py
from setuptools.dist import Distribution

ROOT = os.path.dirname(os.path.abspath(__file__))
SONAME = "liborvtype.so.1"


class BuildWithLibrary(build_py):
    def run(self):
        super().run()
        build = os.path.join(os.path.abspath(self.get_finalized_command("build").build_temp), "cmake")
        jobs = str(min(os.cpu_count() or 1, 8))
        subprocess.run(["cmake", "-S", ROOT, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
                        "-DORV_BUILD_TESTS=OFF", "-DORV_BUILD_CLI=OFF", "-DORV_INSTALL_PYTHON=OFF"],
                       check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", build, "--target", "orvtype", "-j", jobs], check=True,
                       stdout=subprocess.DEVNULL)
        target = os.path.join(self.build_lib, "orvtype", SONAME)
        # The file itself, not the version links: a wheel holds no links.
        shutil.copyfile(os.path.realpath(os.path.join(build, "src", SONAME)), target)


class WithLibrary(Distribution):
    """The package holds a shared library: the wheel is for this platform."""

    def has_ext_modules(self):
        return True


setup(cmdclass={"build_py": BuildWithLibrary}, distclass=WithLibrary)
