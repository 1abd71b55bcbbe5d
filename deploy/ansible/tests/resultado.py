#!/usr/bin/python3
"""Reads the output of ansible-playbook's json callback and prints, per workstation, the
result of the role's installer task as one line: <host> <changed> <failed> <JSON of the rest>."""

import json
import sys

TAREFA = "Instala ou atualiza o sistema"

with open(sys.argv[1], encoding="utf-8") as arquivo:
    texto = arquivo.read()
# Warnings may come before the JSON document.
saida = json.loads(texto[texto.index("{"):])
achadas = 0
for jogada in saida["plays"]:
    for tarefa in jogada["tasks"]:
        if tarefa["task"]["name"] != TAREFA:
            continue
        for estacao, resultado in sorted(tarefa["hosts"].items()):
            achadas += 1
            print(estacao, "sim" if resultado.get("changed") else "nao",
                  "sim" if resultado.get("failed") else "nao",
                  json.dumps(resultado, ensure_ascii=False, sort_keys=True))
if not achadas:
    sys.exit("a tarefa %r não rodou em nenhuma estação" % TAREFA)
