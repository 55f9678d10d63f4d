#!/usr/bin/env python3
"""Writes the launcher's supervisor password for an installation.

The program folder's "config/supervisor.txt" gets one line, the password's
salted, iterated hash ("pbkdf2-sha256$<iterations>$<salt>$<hash>", hex);
the password itself is stored nowhere. Run it in the program folder (the
program's working directory) or name the configuration folder.

  set-supervisor-password.py [--config-dir DIR] [--iterations N]
      reads the password: typed twice at a terminal, else the first line of
      standard input
  set-supervisor-password.py [--config-dir DIR] --generate
      makes a random password, stores it and prints it (for a demo station)
"""
import argparse
import getpass
import hashlib
import os
import secrets
import string
import sys
import tempfile

FILE_NAME = "supervisor.txt"
MIN_ITERATIONS = 1000
MAX_ITERATIONS = 10000000


def password_hash(password, iterations):
    salt = secrets.token_bytes(16)
    digest = hashlib.pbkdf2_hmac("sha256", password.encode("utf-8"), salt, iterations, 32)
    return "pbkdf2-sha256$%d$%s$%s" % (iterations, salt.hex(), digest.hex())


def read_password():
    if sys.stdin.isatty():
        first = getpass.getpass("Supervisor password: ")
        if getpass.getpass("Again: ") != first:
            sys.exit("The two entries differ; nothing was written.")
        return first
    line = sys.stdin.readline()
    return line[:-1] if line.endswith("\n") else line


def write_whole(path, text):
    folder = os.path.dirname(path)
    os.makedirs(folder, exist_ok=True)
    fd, temp = tempfile.mkstemp(prefix=".supervisor.", dir=folder)
    try:
        with os.fdopen(fd, "w") as out:
            out.write(text)
            out.flush()
            os.fsync(out.fileno())
        os.chmod(temp, 0o600)
        os.replace(temp, path)
    except BaseException:
        os.unlink(temp)
        raise


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--config-dir", default="config",
                        help="the configuration folder (default: config in the current folder)")
    parser.add_argument("--iterations", type=int, default=600000)
    parser.add_argument("--generate", action="store_true",
                        help="make a random password and print it")
    args = parser.parse_args()
    if not MIN_ITERATIONS <= args.iterations <= MAX_ITERATIONS:
        sys.exit("--iterations must lie between %d and %d." % (MIN_ITERATIONS, MAX_ITERATIONS))

    if args.generate:
        alphabet = string.ascii_letters + string.digits
        password = "".join(secrets.choice(alphabet) for _ in range(12))
    else:
        password = read_password()
        if password.endswith("\r"):
            password = password[:-1]
    if not password:
        sys.exit("An empty supervisor password is refused; nothing was written.")
    if any(ord(c) < 32 or ord(c) == 127 for c in password):
        sys.exit("The password holds a control character; nothing was written.")

    path = os.path.join(args.config_dir, FILE_NAME)
    write_whole(path, password_hash(password, args.iterations) + "\n")
    if args.generate:
        print("Supervisor password: %s" % password)
    print("Wrote %s" % path, file=sys.stderr)


if __name__ == "__main__":
    main()
