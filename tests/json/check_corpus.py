#!/usr/bin/python3
"""Translates every interchange of the folders named to JSON and JSON Lines with ParvolinBatch, and checks each
output: it validates against the published schema (docs/parvolin-edi.schema.json, each line against
docs/parvolin-edi-lines.schema.json), jq parses it, and the JSON gives the file back byte for byte (rebuild.py).

    check_corpus.py PARVOLIN_BATCH PARVOLIN_PROVISION EDID_DB SCHEMA_FOLDER FOLDER...

The batch runner runs with a freshly provisioned per-user folder, so names and meanings come from EDID_DB. Exit
status 1 when any file fails.
"""
import json
import os
import subprocess
import sys
import tempfile

import jsonschema

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rebuild  # noqa: E402


def validators(schema_folder):
    with open(os.path.join(schema_folder, "parvolin-edi.schema.json")) as source:
        document = json.load(source)
    with open(os.path.join(schema_folder, "parvolin-edi-lines.schema.json")) as source:
        lines = json.load(source)
    store = {document["$id"]: document, lines["$id"]: lines}
    cls = jsonschema.Draft202012Validator
    cls.check_schema(document)
    cls.check_schema(lines)
    return (cls(document, resolver=jsonschema.RefResolver.from_schema(document, store=store)),
            cls(lines, resolver=jsonschema.RefResolver.from_schema(lines, store=store)))


def translate(program, source, target, switch):
    run = subprocess.run([program, "-input=" + source, "-output=" + target, switch], stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, env=ENVIRONMENT)
    return run.returncode == 0, run.stdout.decode("utf-8", "replace")


def jq_parses(path, slurp):
    command = ["jq", "-e"] + (["-s"] if slurp else []) + ["type", path]
    return subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE).returncode == 0


def check_file(program, source, work, document_schema, line_schema):
    problems = []
    target = os.path.join(work, "out.json")
    ok, text = translate(program, source, target, "-json")
    if not ok:
        return ["-json failed: " + text.strip()]
    with open(target, "rb") as output:
        document = json.loads(output.read().decode("utf-8"))
    problems += ["schema: " + error.message[:300] for error in document_schema.iter_errors(document)][:3]
    if not jq_parses(target, False):
        problems.append("jq cannot parse the JSON")
    with open(source, "rb") as original:
        if rebuild.rebuild(document) != original.read():
            problems.append("the JSON does not give the file back byte for byte")
    lines_target = os.path.join(work, "out.jsonl")
    ok, text = translate(program, source, lines_target, "-jsonl")
    if not ok:
        return problems + ["-jsonl failed: " + text.strip()]
    with open(lines_target, "rb") as output:
        count = 0
        for line in output.read().decode("utf-8").splitlines():
            count += 1
            problems += ["line schema: " + error.message[:300]
                         for error in line_schema.iter_errors(json.loads(line))][:3]
    messages = sum(len(group["messages"]) for interchange in document["interchanges"]
                   for group in interchange["groups"])
    if count != messages:
        problems.append("%d lines for %d messages" % (count, messages))
    if not jq_parses(lines_target, True):
        problems.append("jq cannot parse the JSON Lines")
    return problems


ENVIRONMENT = dict(os.environ)


def main():
    if len(sys.argv) < 6:
        sys.exit(__doc__)
    program, provision, dictionary, schema_folder, folders = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], \
        sys.argv[5:]
    document_schema, line_schema = validators(schema_folder)
    failures = checked = 0
    with tempfile.TemporaryDirectory() as work:
        ENVIRONMENT.update(HOME=work, XDG_DATA_HOME=os.path.join(work, "data"))
        subprocess.run([provision, "--dictionary", dictionary], env=ENVIRONMENT, check=True,
                       stdout=subprocess.DEVNULL)
        for folder in folders:
            for name in sorted(os.listdir(folder)):
                source = os.path.join(folder, name)
                if not os.path.isfile(source) or name.startswith("."):
                    continue
                checked += 1
                problems = check_file(program, source, work, document_schema, line_schema)
                for problem in problems:
                    print("%s: %s" % (name, problem))
                failures += 1 if problems else 0
    print("%d files checked, %d failed" % (checked, failures))
    sys.exit(1 if failures or not checked else 0)


if __name__ == "__main__":
    main()
