#!/usr/bin/python3
"""Checks JSON documents against a JSON Schema (draft 2020-12).

Usage: valida_esquema.py ESQUEMA DOCUMENTO...  (a DOCUMENTO "-" is read from standard input)
Exits 0 when every document is valid; otherwise prints each error and exits 1.
"""
import json
import sys

import jsonschema


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        esquema = json.load(f)
    jsonschema.Draft202012Validator.check_schema(esquema)
    validador = jsonschema.Draft202012Validator(esquema)
    erros = 0
    for caminho in sys.argv[2:]:
        if caminho == "-":
            documento = json.load(sys.stdin)
        else:
            with open(caminho, encoding="utf-8") as f:
                documento = json.load(f)
        for erro in validador.iter_errors(documento):
            erros += 1
            local = "/".join(str(p) for p in erro.absolute_path)
            print(f"{caminho}: {local}: {erro.message}")
    return 1 if erros else 0


if __name__ == "__main__":
    sys.exit(main())
