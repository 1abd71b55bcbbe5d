#!/usr/bin/python3
# -*- coding: utf-8 -*-
"""Runs KORVA_INSTALL on one workstation and reports its JSON result to Ansible."""

DOCUMENTATION = r"""
module: korva_instalacao
short_description: Installs or updates a KORVA system on a workstation
description:
  - Writes the answer file (INI, Windows-1252, CR LF, mode 0600) from C(respostas), then runs
    KORVA_INSTALL without windows with C(--resumo-json -). A workstation whose system folder
    holds the installation record (KORVA_INSTALACAO.json) with every module the answers name is
    updated (C(--atualiza)); any other one is installed (C(--silencioso)).
  - C(changed) is the result's C(alterado) (or a new answer file), C(failed) a non-zero exit
    code, reported with the result's C(mensagem) and the last lines of the install log.
  - In check mode nothing is written on the workstation: the answers and the log go to a
    private temporary folder and the installer runs with C(--verifica). It would change a
    workstation not installed yet, one whose answers differ, or one where a module listed in the
    result has another version than the one installed (C(versao) against C(versao_anterior)).
options:
  programa: {description: Path of KORVA_INSTALL., type: path, required: true}
  arquivo_respostas: {description: Where the answer file goes., type: path, required: true}
  respostas:
    description: >-
      The answers, keys named as the installer's options (sistema, firebird, unidade,
      dlls-antigas, apelido, servidor, banco, modulos as a list, todos-modulos, assinatura).
    type: dict
    required: true
  unidades: {description: The drive table, letter to host folder (KORVA_UNIDADES)., type: dict, required: true}
  usuario_atalhos: {description: The workstation user whose desktop receives the launchers., type: str}
  senha_banco: {description: The database administrator's password (KORVA_DB_SENHA)., type: str, no_log: true}
  ambiente: {description: More environment variables for the installer., type: dict, default: {}}
  linhas_log: {description: How many last lines of the install log a failure shows., type: int, default: 20}
"""

import json
import os
import re
import shutil
import tempfile
import unicodedata

from ansible.module_utils.basic import AnsibleModule

REGISTRO = "KORVA_INSTALACAO.json"
SEM_REGISTRO = 9  # exit code: no installation record in the system folder
ORDEM = ["sistema", "firebird", "unidade", "dlls-antigas", "apelido", "servidor", "banco",
         "modulos", "todos-modulos", "assinatura"]


def pasta_edicao(sistema):
    """The folder of an edition below <drive>:\\KORVA: its name without accents, in capitals."""
    sem_acentos = unicodedata.normalize("NFKD", sistema)
    return "".join(c for c in sem_acentos if not unicodedata.combining(c)).upper()


def texto(valor):
    """An answer as the installer reads it: yes/no as sim/nao, a list joined by ';'."""
    if isinstance(valor, bool):
        return "sim" if valor else "nao"
    if isinstance(valor, (list, tuple)):
        return ";".join(str(v) for v in valor)
    return str(valor)


def protegido(valor):
    """Quoted when reading would lose blanks at its ends or a pair of quotes around it."""
    entre_aspas = len(valor) >= 2 and valor[0] in "\"'" and valor[-1] == valor[0]
    return '"%s"' % valor if valor.strip() != valor or entre_aspas else valor


def conteudo_respostas(respostas):
    """The answer file's bytes; raises ValueError for an unknown key or a line break."""
    desconhecidas = sorted(set(respostas) - set(ORDEM))
    if desconhecidas:
        raise ValueError("respostas desconhecidas: %s (válidas: %s)"
                         % (", ".join(desconhecidas), ", ".join(ORDEM)))
    linhas = ["[INSTALACAO]"]
    for chave in ORDEM:
        if respostas.get(chave) in (None, "", []):
            continue
        valor = texto(respostas[chave])
        if "\r" in valor or "\n" in valor:
            raise ValueError("a resposta %s não pode ter quebra de linha" % chave)
        linhas.append("%s=%s" % (chave, protegido(valor)))
    return ("\r\n".join(linhas) + "\r\n").encode("cp1252")


def caminho_host(caminho, unidades):
    """The host path of a Windows path through the drive table; other paths as they are."""
    achado = re.match(r"^([A-Za-z]):[\\/](.*)$", caminho or "")
    if not achado:
        return caminho
    pasta = unidades.get(achado.group(1).upper()) or unidades.get(achado.group(1).lower())
    if not pasta:
        return None
    return os.path.join(pasta, achado.group(2).replace("\\", "/"))


def ultimas_linhas(caminho, quantas):
    try:
        with open(caminho, "rb") as arquivo:
            linhas = arquivo.read().decode("utf-8", "replace").splitlines()
    except (OSError, TypeError):
        return []
    return linhas[-quantas:]


def grava_respostas(modulo, destino, conteudo):
    """Writes the answer file when its bytes differ (mode 0600, through a fresh file that
    replaces the name); answers whether it changed."""
    try:
        with open(destino, "rb") as atual:
            if atual.read() == conteudo and (os.stat(destino).st_mode & 0o777) == 0o600:
                return False
    except OSError:
        pass
    pasta = os.path.dirname(destino) or "."
    os.makedirs(pasta, mode=0o700, exist_ok=True)
    descritor, temporario = tempfile.mkstemp(prefix=".respostas.", dir=pasta)
    try:
        with os.fdopen(descritor, "wb") as arquivo:
            arquivo.write(conteudo)
        os.chmod(temporario, 0o600)
        modulo.atomic_move(temporario, destino)
    finally:
        if os.path.exists(temporario):
            os.unlink(temporario)
    os.chmod(destino, 0o600)
    return True


def faltam_no_registro(registro, modulos):
    """Whether the answers name a module the installation record does not hold: that one is
    installed, not updated. A record that cannot be read holds them all (the installer tells
    what is wrong with it)."""
    try:
        with open(registro, "rb") as arquivo:
            gravados = {str(m.get("programa", "")).upper()
                        for m in json.loads(arquivo.read().decode("utf-8"))["modulos"]}
    except (OSError, ValueError, KeyError, TypeError, AttributeError):
        return False
    pedidos = modulos if isinstance(modulos, (list, tuple)) else str(modulos or "").split(";")
    return any(m.strip().split("=")[0].upper() not in gravados for m in pedidos if m.strip())


def resumo_json(saida):
    """The JSON object of --resumo-json -: the whole standard output, else its last line that
    parses."""
    try:
        return json.loads(saida)
    except ValueError:
        pass
    for linha in reversed(saida.splitlines()):
        if linha.lstrip().startswith("{"):
            try:
                return json.loads(linha)
            except ValueError:
                continue
    return None


def main():
    modulo = AnsibleModule(
        argument_spec=dict(
            programa=dict(type="path", required=True),
            arquivo_respostas=dict(type="path", required=True),
            respostas=dict(type="dict", required=True),
            unidades=dict(type="dict", required=True),
            usuario_atalhos=dict(type="str"),
            senha_banco=dict(type="str", no_log=True),
            ambiente=dict(type="dict", default={}),
            linhas_log=dict(type="int", default=20),
        ),
        supports_check_mode=True,
    )
    p = modulo.params
    respostas = p["respostas"]
    unidades = {str(k).upper(): str(v) for k, v in p["unidades"].items()}
    for chave in ("sistema", "unidade"):
        if not respostas.get(chave):
            modulo.fail_json(msg="A resposta %s é obrigatória." % chave)
    try:
        conteudo = conteudo_respostas(respostas)
    except (ValueError, UnicodeEncodeError) as erro:
        modulo.fail_json(msg="Arquivo de respostas inválido: %s." % erro)

    pasta_unidade = unidades.get(str(respostas["unidade"]).upper())
    registro = None
    if pasta_unidade:
        registro = os.path.join(pasta_unidade, "KORVA", pasta_edicao(str(respostas["sistema"])),
                                REGISTRO)
    instalada = bool(registro) and os.path.isfile(registro)
    atualiza = instalada and not faltam_no_registro(registro, respostas.get("modulos"))

    temporaria = None
    if modulo.check_mode and os.path.isabs(pasta_unidade or "") and not os.path.isdir(pasta_unidade):
        # The role makes the drive's folder first: nothing there yet to check against.
        modulo.exit_json(changed=True, instalada=False,
                         msg="A pasta %s da unidade %s ainda não existe: tudo seria instalado."
                         % (pasta_unidade, str(respostas["unidade"]).upper()))
    if modulo.check_mode:
        # The answers the run would write, in a private folder removed afterwards.
        temporaria = tempfile.mkdtemp(prefix="korva-verifica.")
        arquivo = os.path.join(temporaria, "respostas.ini")
        with open(os.open(arquivo, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600), "wb") as f:
            f.write(conteudo)
        try:
            with open(p["arquivo_respostas"], "rb") as atual:
                respostas_alteradas = atual.read() != conteudo
        except OSError:
            respostas_alteradas = True
        # The check's log stays there too: the workstation is left as it was.
        modo = ["--verifica", "--log", os.path.join(temporaria, "KORVA_INSTALL.log")]
    else:
        arquivo = p["arquivo_respostas"]
        respostas_alteradas = grava_respostas(modulo, arquivo, conteudo)
        modo = ["--atualiza"] if atualiza else ["--silencioso"]

    comando = [p["programa"]] + modo + ["--respostas", arquivo, "--resumo-json", "-"]
    if p["usuario_atalhos"]:
        comando += ["--usuario-atalhos", p["usuario_atalhos"]]
    ambiente = {str(k): str(v) for k, v in p["ambiente"].items()}
    ambiente["KORVA_UNIDADES"] = ";".join("%s=%s" % item for item in sorted(unidades.items()))
    if p["senha_banco"]:
        ambiente["KORVA_DB_SENHA"] = p["senha_banco"]
    try:
        relata(modulo, comando, ambiente, unidades, instalada, respostas_alteradas)
    finally:
        if temporaria:
            shutil.rmtree(temporaria, ignore_errors=True)


def relata(modulo, comando, ambiente, unidades, instalada, respostas_alteradas):
    """Runs the installer and ends the module with its result."""
    p = modulo.params
    codigo, saida, erros = modulo.run_command(comando, environ_update=ambiente)
    resumo = resumo_json(saida)
    resultado = dict(rc=codigo, comando=comando, instalada=instalada, changed=respostas_alteradas,
                     respostas_alteradas=respostas_alteradas, resumo=resumo)
    if resumo is None:
        modulo.fail_json(msg="KORVA_INSTALL terminou com o código %d sem o resumo JSON." % codigo,
                         stderr_lines=erros.splitlines()[-p["linhas_log"]:], **resultado)
    log = resumo.get("log") or ""
    resultado.update(
        mensagem=resumo.get("mensagem", ""),
        log=log,
        modulos=resumo.get("modulos", []),
        changed=bool(resumo.get("alterado")) or respostas_alteradas,
    )
    if modulo.check_mode:
        # A check changes nothing itself: what would change is a workstation not installed yet,
        # new answers, or a module whose version would not be the one installed.
        resultado["changed"] = (resultado["changed"] or not instalada or any(
            m.get("versao") != m.get("versao_anterior") for m in resultado["modulos"]))
        if codigo == SEM_REGISTRO and not instalada:
            modulo.exit_json(**resultado)
    if codigo != 0:
        linhas = ultimas_linhas(caminho_host(log, unidades), p["linhas_log"])
        if not linhas:
            linhas = erros.splitlines()[-p["linhas_log"]:]
        modulo.fail_json(msg="KORVA_INSTALL terminou com o código %d: %s"
                         % (codigo, resumo.get("mensagem", "")), log_linhas=linhas, **resultado)
    modulo.exit_json(**resultado)


if __name__ == "__main__":
    main()
