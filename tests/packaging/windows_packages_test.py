#!/usr/bin/env python3
"""Makes the Windows packages with CPack and checks them as a user meets them: the ZIP
holds the three programs with the README and the sample; the installer, run silently
under Wine, installs into Program Files with a Start-menu entry, the installed converter
turns the sample into the expected address file, and the uninstaller takes it all away.

    windows_packages_test.py --cpack-config FILE --wine WINE --expected ADR --work DIR
(WINEPREFIX names the Wine prefix to install into.)
"""
import argparse
import glob
import os
import shutil
import zipfile

from package_checks import check, one, run, same_bytes

CONTENTS = {"velmora.exe", "velmora-convert.exe", "velmora-xml.exe", "README.md", "Mobius.lmc"}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cpack-config", required=True)
    parser.add_argument("--wine", required=True)
    parser.add_argument("--expected", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    prefix = os.environ.get("WINEPREFIX")
    check(prefix, "WINEPREFIX is not set")

    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    run("cpack", "--config", args.cpack_config, "-B", args.work)

    with zipfile.ZipFile(one(os.path.join(args.work, "velmora-*-win64.zip"))) as archive:
        names = set(archive.namelist())
    check(names == CONTENTS, "the ZIP holds %s" % sorted(names))

    installer = one(os.path.join(args.work, "velmora-*-win64.exe"))
    run(args.wine, "Z:" + installer, "/S")
    folder = os.path.join(prefix, "drive_c", "Program Files", "Velmora")
    for name in CONTENTS:
        check(os.path.exists(os.path.join(folder, name)), "the installer left out " + name)
    shortcuts = glob.glob(os.path.join(prefix, "drive_c", "**", "Velmora", "Velmora.lnk"),
                          recursive=True)
    check(shortcuts, "no Start-menu entry")

    address_file = os.path.join(args.work, "BUCH.ADR")
    run(args.wine, r"C:\Program Files\Velmora\velmora-convert.exe", "--force",
        "-o", "Z:" + address_file, r"C:\Program Files\Velmora\Mobius.lmc")
    same_bytes(address_file, args.expected)

    # _?= keeps the uninstaller in place, so that it ends before Wine returns.
    run(args.wine, r"C:\Program Files\Velmora\Uninstall.exe", "/S",
        r"_?=C:\Program Files\Velmora")
    for name in CONTENTS:
        check(not os.path.exists(os.path.join(folder, name)), "the uninstaller left " + name)
    check(not any(os.path.exists(shortcut) for shortcut in shortcuts),
          "the uninstaller left the Start-menu entry")


if __name__ == "__main__":
    main()
