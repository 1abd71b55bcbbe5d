#!/usr/bin/env python3
"""Every project include points down the map of rooms (docs/arquitetura.md): a file may include
its own room and the rooms below it, never one above. Prints each include that points up and
fails; first it checks that a planted upward include is caught."""
import pathlib
import re
import sys

# Lowest first. A room may include the rooms of a lower rank; rooms of the same rank, apart
# from itself, are siblings and may not include each other.
SALAS = [
    ("platform", 0),
    ("shared/ui", 1),
    ("korvalib/memoria", 1),
    ("korvalib/comum", 2),
    ("korvalib/ead", 3),
    ("korvalib/janelas", 3),
    ("korvalib", 4),
    ("installer/log", 2),
    ("installer/database", 3),
    ("installer/escolhas", 4),
    ("installer/arquivos", 5),
    ("installer/registro", 6),
    ("installer/operacoes", 7),
    ("installer/modulo", 8),
    ("installer/instalacao", 9),
    ("installer/manutencao", 9),
    ("installer/execucao", 10),
    ("installer/assistente", 11),
    ("installer", 12),  # main.cpp
]
INCLUSAO = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def sala(caminho):
    """The longest room that holds the path, or None for a file outside the map."""
    melhor = None
    for nome, nivel in SALAS:
        if caminho == nome or caminho.startswith(nome + "/"):
            if melhor is None or len(nome) > len(melhor[0]):
                melhor = (nome, nivel)
    return melhor


def subidas(arquivos):
    """(file, include, why) for every include that leaves the map's direction."""
    erros = []
    for arquivo, texto in arquivos:
        propria = sala(arquivo)
        if propria is None:
            continue
        for incluido in INCLUSAO.findall(texto):
            alvo = sala(incluido)
            if alvo is None or alvo[0] == propria[0]:
                continue
            if alvo[1] >= propria[1]:
                erros.append((arquivo, incluido, f"{propria[0]} includes {alvo[0]}"))
    return erros


def fontes(raiz):
    for nome, _ in SALAS:
        pasta = raiz / nome
        for arquivo in sorted(pasta.rglob("*")):
            if arquivo.suffix in (".h", ".cpp", ".in") and arquivo.is_file():
                relativo = arquivo.relative_to(raiz).as_posix()
                if sala(relativo)[0] == nome:
                    yield relativo, arquivo.read_text(encoding="utf-8", errors="replace")


def main():
    raiz = pathlib.Path(sys.argv[1])
    erros = subidas(fontes(raiz))
    plantado = subidas([("installer/registro/X.cpp", '#include "installer/assistente/Y.h"\n'),
                        ("platform/X.cpp", '#include "shared/ui/Y.h"\n'),
                        ("installer/manutencao/X.cpp", '#include "installer/instalacao/Y.h"\n')])
    if len(plantado) != 3:
        print("the rule no longer catches an upward include:", plantado)
        return 1
    for arquivo, incluido, porque in erros:
        print(f"{arquivo}: #include \"{incluido}\" points up the map ({porque})")
    return 1 if erros else 0


if __name__ == "__main__":
    sys.exit(main())
