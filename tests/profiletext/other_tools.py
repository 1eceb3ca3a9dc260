#!/usr/bin/python3
"""What other tools make of the files the writer produced in FOLDER (N.yaml and N.json each):
json.load and jq read the JSON; PyYAML (a YAML 1.1 loader) reads the YAML to the same data;
both validate against the schema; PyYAML's dump of the data goes to N.dumped.yaml for the
caller to read back. Exit 1 with the reason on the first disagreement.

Usage: other_tools.py SCHEMA FOLDER
"""
import json
import os
import subprocess
import sys

import jsonschema
import yaml


def holds_separators(data):
    if isinstance(data, str):
        return any(c in data for c in "\x85\u2028\u2029")
    if isinstance(data, dict):
        return any(holds_separators(k) or holds_separators(v) for k, v in data.items())
    if isinstance(data, list):
        return any(holds_separators(v) for v in data)
    return False


def main():
    schema_path, folder = sys.argv[1], sys.argv[2]
    with open(schema_path, encoding="utf-8") as f:
        validator = jsonschema.Draft202012Validator(json.load(f))
    names = sorted(n[:-5] for n in os.listdir(folder) if n.endswith(".json"))
    if not names:
        sys.exit("no files to check")
    dumps = 0
    for name in names:
        base = os.path.join(folder, name)
        with open(base + ".json", encoding="utf-8") as f:
            from_json = json.load(f)
        subprocess.run(["jq", "-e", ".veltrain712", base + ".json"], check=True, stdout=subprocess.DEVNULL)
        with open(base + ".yaml", encoding="utf-8") as f:
            from_yaml = yaml.safe_load(f)
        # Mapping keys are strings to a JSON tool: the key numbers YAML loads as integers too.
        as_json = json.loads(json.dumps(from_yaml))
        del from_json["$schema"]
        if as_json != from_json:
            sys.exit(f"{name}: the YAML and the JSON hold different data")
        for data in (from_json, as_json):
            errors = sorted(validator.iter_errors(data), key=lambda e: list(e.path))
            if errors:
                sys.exit(f"{name}: not valid for the schema at {list(errors[0].path)}: {errors[0].message}")
        # PyYAML writes the characters U+0085, U+2028 and U+2029 raw, and they are line breaks
        # to YAML 1.1 readers (PyYAML folds them away) but not to YAML 1.2 readers: a dump of
        # texts holding them means one thing to each, and says nothing of this writer.
        if not holds_separators(from_yaml):
            dumped = yaml.safe_dump(from_yaml, allow_unicode=True, sort_keys=False)
            with open(base + ".dumped.yaml", "w", encoding="utf-8") as f:
                f.write(dumped)
            dumps += 1
    print(f"{len(names)} files agree; {dumps} dumped by PyYAML")


if __name__ == "__main__":
    main()
