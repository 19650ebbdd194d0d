#!/usr/bin/env python3
"""Makes the Debian package with CPack, unpacks it into a temporary root as dpkg would
install it, and checks what a user finds there: the programs run and convert the sample
backup to the expected address file, the desktop entry is valid, its icon is there in
every size, the manual pages open, and the runtime libraries are declared.

    debian_package_test.py --cpack-config FILE --expected ADR --work DIR
"""
import argparse
import gzip
import os
import shutil
import struct

from package_checks import check, one, run, same_bytes

ICON_SIZES = [16, 32, 48, 64, 128, 256]


def png_size(path):
    with open(path, "rb") as png:
        header = png.read(24)
    check(header[:8] == b"\x89PNG\r\n\x1a\n", "%s is not a PNG file" % path)
    return struct.unpack(">II", header[16:24])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cpack-config", required=True)
    parser.add_argument("--expected", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()

    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    run("cpack", "--config", args.cpack_config, "-G", "DEB", "-B", args.work)
    package = one(os.path.join(args.work, "velmora_*.deb"))

    depends = run("dpkg-deb", "--field", package, "Depends")
    for library in ("libqt6widgets6", "libtidy", "libstdc++6"):
        check(library in depends, "the package does not depend on %s: %s" % (library, depends))

    root = os.path.join(args.work, "root")
    run("dpkg-deb", "-x", package, root)
    usr = os.path.join(root, "usr")
    for program in ("velmora", "velmora-convert", "velmora-xml"):
        check(os.access(os.path.join(usr, "bin", program), os.X_OK), "no program " + program)

    # The sample that comes with the package converts to the expected bytes.
    address_file = os.path.join(args.work, "BUCH.ADR")
    run(os.path.join(usr, "bin", "velmora-convert"), "--force", "-o", address_file,
        os.path.join(usr, "share", "doc", "velmora", "Mobius.lmc"))
    same_bytes(address_file, args.expected)
    run(os.path.join(usr, "bin", "velmora-xml"), "check",
        os.path.join(usr, "share", "doc", "velmora", "Mobius.lmc"))

    desktop = os.path.join(usr, "share", "applications", "velmora.desktop")
    run("desktop-file-validate", desktop)
    for size in ICON_SIZES:
        icon = os.path.join(usr, "share", "icons", "hicolor", "%dx%d" % (size, size), "apps",
                            "velmora.png")
        check(png_size(icon) == (size, size), "%s is not %d pixels square" % (icon, size))

    for page in ("velmora-convert.1.gz", "velmora-xml.1.gz"):
        with gzip.open(os.path.join(usr, "share", "man", "man1", page), "rt") as text:
            check(text.read().startswith(".TH "), page + " is not a manual page")
    check(os.path.exists(os.path.join(usr, "share", "doc", "velmora", "README.md")),
          "no README")


if __name__ == "__main__":
    main()
