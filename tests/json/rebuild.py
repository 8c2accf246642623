#!/usr/bin/env python3
"""Writes an interchange back from the JSON of ParvolinBatch -json, byte for byte.

    rebuild.py FILE.json OUT.edi

Texts that hold bytes ("raw", "trailer", "leading", the delimiters) carry one byte per character (U+0000 to
U+00FF); a "value" without "raw" is its bytes as UTF-8.
"""
import json
import sys


def as_bytes(text):
    return text.encode("latin-1")


def piece(value):
    if "raw" in value:
        return as_bytes(value["raw"])
    return value["value"].encode("utf-8")


def composite(item, delimiters):
    if "components" in item:
        return delimiters["component"].join(piece(c) for c in item["components"])
    return piece(item)


def element(item, delimiters):
    if "repetitions" in item:
        return delimiters["repetition"].join(composite(r, delimiters) for r in item["repetitions"])
    return composite(item, delimiters)


def segment(seg, delimiters, out):
    if "raw" in seg:
        out += as_bytes(seg["raw"])
    else:
        out += seg["tag"].encode("utf-8")
        for item in seg["elements"]:
            out += delimiters["element"] + element(item, delimiters)
    out += as_bytes(seg["trailer"]) if "trailer" in seg else delimiters["segment"] + delimiters["suffix"]


def content(items, delimiters, out):
    for item in items:
        if "loop" in item:
            content(item["segments"], delimiters, out)
        else:
            segment(item, delimiters, out)


def rebuild(document):
    out = bytearray(as_bytes(document["leading"]))
    for interchange in document["interchanges"]:
        found = interchange["envelope"]["delimiters"]
        delimiters = {key: as_bytes(found[key] or "") for key in found}
        for key in ("serviceStringAdvice", "header"):
            if key in interchange:
                segment(interchange[key], delimiters, out)
        for group in interchange["groups"]:
            if "header" in group:
                segment(group["header"], delimiters, out)
            for message in group["messages"]:
                content(message["segments"], delimiters, out)
            if "trailer" in group:
                segment(group["trailer"], delimiters, out)
        if "trailer" in interchange:
            segment(interchange["trailer"], delimiters, out)
    return bytes(out)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[1], "rb") as source:
        document = json.load(source)
    with open(sys.argv[2], "wb") as target:
        target.write(rebuild(document))


if __name__ == "__main__":
    main()
