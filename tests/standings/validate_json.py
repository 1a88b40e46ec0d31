#!/usr/bin/python3
"""Validates a JSON file against a JSON Schema (draft 2020-12) and prints the
value at each given key path (a.b.0.c), one per line, tab-separated."""
import json
import sys

import jsonschema

schema = json.load(open(sys.argv[1], encoding="utf-8"))
doc = json.load(open(sys.argv[2], encoding="utf-8"))
jsonschema.Draft202012Validator.check_schema(schema)
jsonschema.Draft202012Validator(schema).validate(doc)
for path in sys.argv[3:]:
    parts = path.split(".")
    def walk(v, parts):
        if not parts:
            return [v]
        head, rest = parts[0], parts[1:]
        if head == "*":
            return [x for item in v for x in walk(item, rest)]
        return walk(v[int(head)] if isinstance(v, list) else v[head], rest)
    print("\t".join(json.dumps(v, ensure_ascii=False) for v in walk(doc, parts)))
