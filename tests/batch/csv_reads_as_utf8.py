#!/usr/bin/env python3
"""An ISO 8859-1 (UNOC) interchange gives a CSV that a strict UTF-8 reader takes as it is.

Usage: csv_reads_as_utf8.py PARVOLIN_BATCH PARVOLIN_PROVISION EDID_DB INPUT.edi
Runs the batch runner with a freshly provisioned per-user folder and reads its CSV with Python's csv module as
UTF-8 (errors are failures): the party names and streets must come back with their original letters."""
import csv
import os
import subprocess
import sys
import tempfile

batch, provision, dictionary, interchange = sys.argv[1:5]
expected = {
    "Buyer_PARTY_NAME44": "Müller + Söhne GmbH",
    "Buyer_STREET55": "Königstraße 5",
    "Buyer_City_name66": "Düsseldorf",
    "Delivery_party_PARTY_NAME44": "Ærø Café",
    "Delivery_party_STREET55": "Place de l'Église 2",
    "Delivery_party_City_name66": "Besançon",
}

with tempfile.TemporaryDirectory() as home:
    environment = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"))
    subprocess.run([provision, "--dictionary", dictionary], env=environment, check=True, stdout=subprocess.DEVNULL)
    output = os.path.join(home, "out.csv")
    subprocess.run([batch, "-input=" + interchange, "-output=" + output], env=environment, check=True,
                   stdout=subprocess.DEVNULL)
    with open(output, encoding="utf-8", errors="strict", newline="") as table:
        rows = list(csv.reader(table))

header, first = rows[0], rows[1]
cells = dict(zip(header, first))
failures = [f"{name}: {cells.get(name)!r} != {value!r}" for name, value in expected.items() if cells.get(name) != value]
for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
