"""Runs pelk-cli as on a machine without libcrypto: in a mount namespace of its own where every libcrypto.so.3
the dynamic loader knows is an empty file. Needs root."""

import os
import shlex
import shutil
import subprocess


def system_libcryptos():
    """The files the dynamic loader gives for libcrypto.so.3, the name pelk-cli loads, one for each ABI."""
    ldconfig = shutil.which("ldconfig") or "/sbin/ldconfig"
    if not os.path.exists(ldconfig):
        return []
    listing = subprocess.run([ldconfig, "-p"], capture_output=True, text=True).stdout
    entries = (line.strip().partition(" => ") for line in listing.splitlines())
    return sorted({os.path.realpath(path) for name, _, path in entries if name.startswith("libcrypto.so.3 ")})


def hiding_prefix():
    """(the command's prefix, None), or (None, why the library cannot be hidden here)."""
    if os.geteuid() != 0 or not shutil.which("unshare"):
        return None, "hiding a library needs root and unshare"
    libraries = system_libcryptos()
    if not libraries:
        return None, "the dynamic loader knows no libcrypto.so.3"
    mounts = " && ".join(f"mount --bind /dev/null {shlex.quote(path)}" for path in libraries)
    prefix = ["unshare", "-m", "sh", "-c", f'{mounts} && exec "$@"', "sh"]
    if subprocess.run([*prefix, "true"], capture_output=True).returncode != 0:
        return None, "a mount namespace is not allowed here"
    return prefix, None
