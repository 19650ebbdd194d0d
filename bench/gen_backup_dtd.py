#!/usr/bin/env python3
"""Give a generated backup file a DTD: write the DTD for the backup generator's element
names, and a copy of the backup whose document type declaration refers to it.

  gen_backup_dtd.py BACKUP DTD_OUT DOC_OUT

Both files land where their names say; DOC_OUT names the DTD by its file name, so keep
them in one folder. The element names are those of ../shared/tools/gen-backup.py."""

import os
import sys

DTD = """<!-- The layout of a phone-manager backup. -->
<!ELEMENT Data (Folder)*>
<!ELEMENT Folder (Folder|Contact|Entry)*>
<!ATTLIST Folder name CDATA #REQUIRED>
<!ELEMENT Contact (Name?, (Number|Text)*)>
<!ELEMENT Name (#PCDATA|First|Last)*>
<!ELEMENT First (#PCDATA)>
<!ELEMENT Last (#PCDATA)>
<!ELEMENT Number (#PCDATA)>
<!ATTLIST Number type CDATA #IMPLIED>
<!ELEMENT Text (#PCDATA)>
<!ATTLIST Text type CDATA #IMPLIED>
<!ELEMENT Entry (#PCDATA)>
"""


def with_doctype(data, dtd_name):
    """The backup's bytes with a document type declaration naming dtd_name, placed after the
    XML declaration, in the file's own encoding (UTF-16 files keep their byte-order mark)."""
    doctype = '<!DOCTYPE Data SYSTEM "%s">\n' % dtd_name
    for mark, codec in ((b"\xff\xfe", "utf-16-le"), (b"\xfe\xff", "utf-16-be")):
        if data.startswith(mark):
            text = data[len(mark):].decode(codec)
            return mark + insert_after_declaration(text, doctype).encode(codec)
    mark = b"\xef\xbb\xbf" if data.startswith(b"\xef\xbb\xbf") else b""
    return mark + insert_after_declaration(data[len(mark):], doctype.encode("ascii"))


def insert_after_declaration(text, doctype):
    """Works on str and on bytes alike: what is searched for is ASCII."""
    kind = type(text)
    start, end, breaks = (("<?xml", "?>", "\r\n") if kind is str
                          else (b"<?xml", b"?>", b"\r\n"))
    cut = text.find(end) + 2 if text.startswith(start) else 0
    while cut < len(text) and text[cut:cut + 1] in (breaks[0:1], breaks[1:2]):
        cut += 1
    return text[:cut] + doctype + text[cut:]


def main(argv):
    if len(argv) != 4:
        sys.exit(__doc__)
    backup, dtd_out, doc_out = argv[1:]
    with open(dtd_out, "w", encoding="utf-8") as out:
        out.write(DTD)
    with open(backup, "rb") as source:
        data = source.read()
    with open(doc_out, "wb") as out:
        out.write(with_doctype(data, os.path.basename(dtd_out)))


if __name__ == "__main__":
    main(sys.argv)
