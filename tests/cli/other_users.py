"""Two real local users for tests of a folder others may write: the owner of a set and another user who
plants files beside it. Made with useradd on first use (as root); a test without root skips."""

import os
import pwd
import shutil
import subprocess

from cli_runs import CLI, ENV, IS_ROOT

OWNER = "pelk-test-owner"
OTHER = "pelk-test-other"


def ensure_users(test):
    """Both users' ids (uid, gid) by name, made when missing; or a skip."""
    if not IS_ROOT or not shutil.which("useradd") or not shutil.which("setpriv"):
        test.skipTest("two users need root, useradd and setpriv")
    ids = {}
    for name in (OWNER, OTHER):
        try:
            entry = pwd.getpwnam(name)
        except KeyError:
            subprocess.run(["useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin", name],
                           check=True, capture_output=True)
            entry = pwd.getpwnam(name)
        ids[name] = (entry.pw_uid, entry.pw_gid)
    return ids


def as_user(ids, name, command):
    """`command` (a list) as user `name`, with only that user's own group."""
    uid, gid = ids[name]
    return ["setpriv", f"--reuid={uid}", f"--regid={gid}", "--clear-groups", *command]


def run_as(ids, name, args, cwd, **kwargs):
    """pelk-cli ARGS in CWD as user `name`."""
    return subprocess.run(as_user(ids, name, [CLI, *args]), cwd=cwd, env=ENV, capture_output=True, text=True,
                          **kwargs)


def shell_as(ids, name, script, cwd):
    """A shell script as user `name`; fails the caller when it fails."""
    subprocess.run(as_user(ids, name, ["sh", "-ec", script]), cwd=cwd, check=True)


def entries(folder):
    """Every entry of `folder` with its owner, type and size: what a refused run must leave as it was."""
    found = {}
    for name in os.listdir(folder):
        st = os.lstat(os.path.join(folder, name))
        found[name] = (st.st_uid, st.st_mode, st.st_ino, st.st_size, st.st_mtime_ns)
    return found
