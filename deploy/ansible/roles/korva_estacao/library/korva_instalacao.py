#!/usr/bin/python3
# -*- coding: utf-8 -*-
"""Brings one KORVA system of a workstation to the declared state through KORVA_INSTALL."""

DOCUMENTATION = r"""
module: korva_instalacao
short_description: Installs, updates, repairs or removes a KORVA system on a workstation
description:
  - Runs KORVA_INSTALL without windows, with its JSON result on standard output
    (C(--resumo-json -)), and reports that result.
  - With C(estado=presente) the answer file is written from C(respostas) (INI, Windows-1252,
    CR LF, mode 0600, never the password). A workstation without the installation record
    (KORVA_INSTALACAO.json in the system folder) is installed (C(--silencioso)). One with it is
    first checked (C(--verifica)); recorded files that differ from the disk are repaired
    (C(--repara)); then the modules are updated (C(--atualiza)), or installed when the record
    lacks one of them (C(--silencioso)).
  - Modules the record holds and the answers no longer name are reported in C(modulos_retirados);
    with C(remove_retirados) the system is uninstalled and installed again with the modules
    named (the installer removes whole installations only).
  - With C(estado=ausente) the system is uninstalled (C(--desinstala)) and the answer file
    removed; nothing changes where neither is there.
  - In check mode nothing is written on the workstation. The answers and the log go to a private
    temporary folder and C(--verifica) runs, also when the drive's folder does not exist yet. A
    change is reported for answers that differ from the answer file, a workstation not installed
    yet, recorded files that differ from the disk, a module to install or update, and modules to
    remove.
  - C(changed) is the result's C(alterado) (or a new answer file); a non-zero exit code fails
    the task with the result's message and the last lines of the install log. The result is
    also returned as the fact C(korva_instalacao).
options:
  programa:
    description: Path of KORVA_INSTALL on the workstation.
    type: path
    required: true
  estado:
    description: C(presente) installs, updates and repairs; C(ausente) uninstalls.
    type: str
    choices: [presente, ausente]
    default: presente
  arquivo_respostas:
    description: Where the answer file goes (one per edition and drive).
    type: path
    required: true
  respostas:
    description:
      - The answers, keys named as the installer's options (sistema, firebird, unidade,
        dlls-antigas, apelido, servidor, banco, modulos as a list, todos-modulos, assinatura).
      - C(sistema) and C(unidade) are required.
    type: dict
    required: true
  unidades:
    description:
      - The drive table, letter to host folder (KORVA_UNIDADES).
      - Each folder is absolute and holds neither C(;) nor C(=).
    type: dict
    required: true
  usuario_atalhos:
    description: The workstation user whose desktop receives the launchers.
    type: str
  senha_banco:
    description:
      - The database administrator's password (KORVA_DB_SENHA). Without it the task fails,
        the installer's built-in default is never used silently.
    type: str
  ambiente:
    description: More environment variables for the installer; their values are never shown.
    type: dict
    default: {}
  remove_retirados:
    description: Whether modules the answers no longer name are removed.
    type: bool
    default: false
  linhas_log:
    description: How many last lines of the install log a failure shows.
    type: int
    default: 20
"""

EXAMPLES = r"""
- name: Falcira com dois módulos na unidade D
  korva_instalacao:
    programa: /usr/bin/KORVA_INSTALL
    arquivo_respostas: /etc/korva/respostas-falcira-d.ini
    respostas:
      sistema: Falcira
      unidade: D
      servidor: banco.exemplo
      banco: D:\KORVAGDB\FALCIRA\KORVA.FDB
      modulos: [ESTOQUE.EXE, FISCAL.EXE]
    unidades:
      D: /srv/korva/d
    usuario_atalhos: caixa
    senha_banco: "{{ senha_vault }}"

- name: Remove a instalação
  korva_instalacao:
    programa: /usr/bin/KORVA_INSTALL
    estado: ausente
    arquivo_respostas: /etc/korva/respostas-falcira-d.ini
    respostas: {sistema: Falcira, unidade: D}
    unidades: {D: /srv/korva/d}
    senha_banco: "{{ senha_vault }}"
"""

RETURN = r"""
rc:
  description: The exit code of the installer's last run (0 when nothing ran).
  returned: always
  type: int
execucoes:
  description: The installer's modes run, in order (verifica, repara, atualiza, silencioso, desinstala).
  returned: always
  type: list
  elements: str
  sample: [verifica, repara, atualiza]
instalada:
  description: Whether the system folder held an installation record before the run.
  returned: always
  type: bool
respostas_alteradas:
  description: Whether the answer file was (or would be) written.
  returned: always
  type: bool
arquivos_divergentes:
  description: Recorded files that differed from the disk (repaired, or to repair in check mode).
  returned: always
  type: list
  elements: dict
  sample: [{caminho: 'D:\KORVA\FALCIRA\libKorvaMM.so', motivo: alterado}]
modulos_retirados:
  description: Programs the record holds that the answers no longer name.
  returned: always
  type: list
  elements: str
modulos:
  description: The modules of the last run's result, with C(versao) and C(versao_anterior).
  returned: always
  type: list
  elements: dict
mensagem:
  description: The last run's message.
  returned: always
  type: str
log:
  description: The install log's path (a Windows path when it lies in the drive tree).
  returned: always
  type: str
resumo:
  description: The last run's JSON result as KORVA_INSTALL wrote it.
  returned: when the installer ran
  type: dict
ansible_facts:
  description: The fact C(korva_instalacao) with the outcome.
  returned: always
  type: dict
  contains:
    korva_instalacao:
      description:
        - C(edicao), C(unidade), C(estado), C(versoes) (program to installed version, from the
          record; predicted in check mode), C(alterado), C(codigo_saida), C(log),
          C(modulos_retirados), C(arquivos_divergentes).
      type: dict
"""

import json
import os
import re
import shutil
import tempfile
import unicodedata

from ansible.module_utils.basic import AnsibleModule

REGISTRO = "KORVA_INSTALACAO.json"
ARQUIVOS_MANTIDOS = 11  # exit code: changed files were kept instead of removed
ORDEM = ["sistema", "firebird", "unidade", "dlls-antigas", "apelido", "servidor", "banco",
         "modulos", "todos-modulos", "assinatura"]


class Falha(Exception):
    """A failure reported as the task's message, with more result keys."""

    def __init__(self, mensagem, **dados):
        super().__init__(mensagem)
        self.dados = dados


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
    """The answer file's bytes; raises Falha for an unknown key, a line break or a character
    Windows-1252 lacks."""
    desconhecidas = sorted(set(respostas) - set(ORDEM))
    if desconhecidas:
        raise Falha("Respostas desconhecidas: %s (válidas: %s)."
                    % (", ".join(desconhecidas), ", ".join(ORDEM)))
    linhas = ["[INSTALACAO]"]
    for chave in ORDEM:
        if respostas.get(chave) in (None, "", []):
            continue
        valor = texto(respostas[chave])
        if "\r" in valor or "\n" in valor:
            raise Falha("A resposta %s não pode ter quebra de linha." % chave)
        linhas.append("%s=%s" % (chave, protegido(valor)))
    try:
        return ("\r\n".join(linhas) + "\r\n").encode("cp1252")
    except UnicodeEncodeError as erro:
        raise Falha("O arquivo de respostas não pode ter %r (Windows-1252)." % erro.object[erro.start])


def tabela_unidades(unidades):
    """The drive table as KORVA_UNIDADES; raises Falha for a letter or folder it cannot hold."""
    tabela = {}
    for letra, pasta in unidades.items():
        letra, pasta = str(letra).upper(), str(pasta)
        if not re.match(r"^[A-Z]$", letra):
            raise Falha("Unidade inválida: %r (uma letra de A a Z)." % letra)
        if not os.path.isabs(pasta) or ";" in pasta or "=" in pasta or "\0" in pasta:
            raise Falha("A pasta %r da unidade %s não serve: deve ser absoluta e não ter \";\" "
                        "nem \"=\"." % (pasta, letra))
        tabela[letra] = pasta
    return tabela


def caminho_host(caminho, unidades):
    """The host path of a Windows path through the drive table; other paths as they are."""
    achado = re.match(r"^([A-Za-z]):[\\/](.*)$", caminho or "")
    if not achado:
        return caminho
    pasta = unidades.get(achado.group(1).upper())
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


def le_arquivo(caminho):
    """The file's bytes; None when it does not exist. Raises Falha when it cannot be read."""
    try:
        with open(caminho, "rb") as arquivo:
            return arquivo.read()
    except FileNotFoundError:
        return None
    except OSError as erro:
        raise Falha("Não foi possível ler %s: %s." % (caminho, erro.strerror or erro))


def grava_respostas(modulo, destino, conteudo):
    """Writes the answer file when its bytes or mode differ (mode 0600, through a fresh file that
    replaces the name); answers whether it changed. Raises Falha when it cannot."""
    try:
        if le_arquivo(destino) == conteudo and (os.stat(destino).st_mode & 0o777) == 0o600:
            return False
        pasta = os.path.dirname(destino) or "."
        os.makedirs(pasta, mode=0o700, exist_ok=True)
        descritor, temporario = tempfile.mkstemp(prefix=".respostas.", dir=pasta)
    except OSError as erro:
        raise Falha("Não foi possível gravar o arquivo de respostas %s: %s."
                    % (destino, erro.strerror or erro))
    try:
        with os.fdopen(descritor, "wb") as arquivo:
            arquivo.write(conteudo)
        os.chmod(temporario, 0o600)
        modulo.atomic_move(temporario, destino)
        # A new name gets the umask's mode from atomic_move: the answers stay the owner's.
        os.chmod(destino, 0o600)
    finally:
        if os.path.exists(temporario):
            os.unlink(temporario)
    return True


def remove_respostas(destino):
    try:
        os.unlink(destino)
        return True
    except FileNotFoundError:
        return False
    except OSError as erro:
        raise Falha("Não foi possível remover o arquivo de respostas %s: %s."
                    % (destino, erro.strerror or erro))


def le_registro(caminho):
    """The installation record's modules as {PROGRAM: version}; None without a record. A record
    that cannot be read holds none (the installer tells what is wrong with it)."""
    try:
        bruto = le_arquivo(caminho)
    except Falha:
        return {}
    if bruto is None:
        return None
    try:
        return {str(m["programa"]).upper(): str(m.get("versao", ""))
                for m in json.loads(bruto.decode("utf-8"))["modulos"]}
    except (ValueError, KeyError, TypeError, AttributeError):
        return {}


def pedidos(respostas):
    """The programs the answers name, in upper case (a version after "=" dropped)."""
    modulos = respostas.get("modulos") or []
    if not isinstance(modulos, (list, tuple)):
        modulos = str(modulos).split(";")
    return {str(m).strip().split("=")[0].upper() for m in modulos if str(m).strip()}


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


class Estacao:
    """One system of the workstation: its drive table, its record, the runs of the installer."""

    def __init__(self, modulo):
        self.modulo = modulo
        p = modulo.params
        self.respostas = p["respostas"]
        for chave in ("sistema", "unidade"):
            if not self.respostas.get(chave):
                raise Falha("A resposta %s é obrigatória." % chave)
        self.unidades = tabela_unidades(p["unidades"])
        self.unidade = str(self.respostas["unidade"]).upper()
        pasta = self.unidades.get(self.unidade)
        if not pasta:
            raise Falha("A unidade %s não está em unidades (%s)."
                        % (self.unidade, ", ".join(sorted(self.unidades)) or "nenhuma"))
        self.registro = os.path.join(pasta, "KORVA", pasta_edicao(str(self.respostas["sistema"])),
                                     REGISTRO)
        self.ambiente = {str(k): str(v) for k, v in p["ambiente"].items()}
        self.ambiente["KORVA_UNIDADES"] = ";".join("%s=%s" % item
                                                   for item in sorted(self.unidades.items()))
        self.ambiente["KORVA_DB_SENHA"] = p["senha_banco"]
        self.execucoes = []
        self.ultimo = dict(rc=0, resumo=None)

    def roda(self, modo, argumentos, aceitos=(0,)):
        """Runs one mode of the installer; its JSON result. Raises Falha for an exit code
        outside aceitos, or no result."""
        p = self.modulo.params
        if not os.path.exists(p["programa"]):
            raise Falha("KORVA_INSTALL não está em %s." % p["programa"])
        comando = [p["programa"], "--" + modo] + argumentos + ["--resumo-json", "-"]
        if p["usuario_atalhos"]:
            comando += ["--usuario-atalhos", p["usuario_atalhos"]]
        self.execucoes.append(modo)
        codigo, saida, erros = self.modulo.run_command(comando, environ_update=self.ambiente)
        resumo = resumo_json(saida)
        self.ultimo = dict(rc=codigo, resumo=resumo)
        if resumo is None:
            raise Falha("KORVA_INSTALL --%s terminou com o código %d sem o resumo JSON."
                        % (modo, codigo), stderr_lines=erros.splitlines()[-p["linhas_log"]:])
        if codigo not in aceitos:
            linhas = ultimas_linhas(caminho_host(resumo.get("log"), self.unidades),
                                    p["linhas_log"]) or erros.splitlines()[-p["linhas_log"]:]
            raise Falha("KORVA_INSTALL --%s terminou com o código %d: %s"
                        % (modo, codigo, resumo.get("mensagem", "")), log_linhas=linhas)
        return resumo

    def modulos_gravados(self):
        return le_registro(self.registro)


def presente(estacao, modulo, resultado):
    p = modulo.params
    conteudo = conteudo_respostas(estacao.respostas)
    gravados = estacao.modulos_gravados()
    resultado["instalada"] = gravados is not None
    todos = bool(estacao.respostas.get("todos-modulos"))
    retirados = sorted(set(gravados or {}) - pedidos(estacao.respostas)) if not todos else []
    resultado["modulos_retirados"] = retirados
    remove = bool(retirados) and p["remove_retirados"]

    if modulo.check_mode and not os.path.exists(p["programa"]):
        # The package that brings the program is not installed yet (its task only said so).
        resultado.update(changed=True, respostas_alteradas=True, mensagem=(
            "KORVA_INSTALL ainda não está em %s: o programa e o sistema seriam instalados."
            % p["programa"]))
        return
    if modulo.check_mode:
        # The answers the run would write, and the check's log, in a private folder removed
        # afterwards: the workstation is left as it was.
        temporaria = tempfile.mkdtemp(prefix="korva-verifica.")
        try:
            arquivo = os.path.join(temporaria, "respostas.ini")
            with open(os.open(arquivo, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600), "wb") as f:
                f.write(conteudo)
            resultado["respostas_alteradas"] = le_arquivo(p["arquivo_respostas"]) != conteudo
            resumo = estacao.roda("verifica", ["--respostas", arquivo, "--log",
                                               os.path.join(temporaria, "KORVA_INSTALL.log")])
        finally:
            shutil.rmtree(temporaria, ignore_errors=True)
        resultado["arquivos_divergentes"] = resumo.get("arquivos_divergentes", [])
        resultado["changed"] = (resultado["respostas_alteradas"] or gravados is None or remove
                                or bool(resultado["arquivos_divergentes"])
                                or any(m.get("versao") != m.get("versao_anterior")
                                       for m in resumo.get("modulos", [])))
        return

    resultado["respostas_alteradas"] = grava_respostas(modulo, p["arquivo_respostas"], conteudo)
    alterado = resultado["respostas_alteradas"]
    comum = ["--respostas", p["arquivo_respostas"]]
    if gravados is not None and remove:
        estacao.roda("desinstala", comum, aceitos=(0, ARQUIVOS_MANTIDOS))
        alterado = True
        gravados = None
    if gravados is not None:
        # The check's log stays out of the system folder's: it is not part of the installation.
        temporaria = tempfile.mkdtemp(prefix="korva-verifica.")
        try:
            verificacao = estacao.roda("verifica", comum + [
                "--log", os.path.join(temporaria, "KORVA_INSTALL.log")])
        finally:
            shutil.rmtree(temporaria, ignore_errors=True)
        resultado["arquivos_divergentes"] = verificacao.get("arquivos_divergentes", [])
        if resultado["arquivos_divergentes"]:
            alterado = bool(estacao.roda("repara", comum).get("alterado")) or alterado
    atualiza = gravados is not None and not (pedidos(estacao.respostas) - set(gravados))
    resumo = estacao.roda("atualiza" if atualiza else "silencioso", comum)
    resultado["changed"] = bool(resumo.get("alterado")) or alterado


def ausente(estacao, modulo, resultado):
    p = modulo.params
    resultado["instalada"] = estacao.modulos_gravados() is not None
    resultado["respostas_alteradas"] = os.path.lexists(p["arquivo_respostas"])
    if modulo.check_mode:
        resultado["changed"] = resultado["instalada"] or resultado["respostas_alteradas"]
        return
    alterado = False
    if resultado["instalada"]:
        argumentos = ["--sistema", str(estacao.respostas["sistema"]), "--unidade", estacao.unidade]
        alterado = bool(estacao.roda("desinstala", argumentos).get("alterado"))
    resultado["changed"] = remove_respostas(p["arquivo_respostas"]) or alterado


def fato(estacao, modulo, resultado):
    """The fact korva_instalacao: the outcome, with the installed versions (the record's after
    a run; the result's in check mode)."""
    resumo = resultado.get("resumo") or {}
    if modulo.check_mode:
        versoes = {m["programa"]: m["versao"] for m in resumo.get("modulos", [])}
    else:
        versoes = estacao.modulos_gravados() or {}
    return dict(edicao=str(estacao.respostas["sistema"]), unidade=estacao.unidade,
                estado=modulo.params["estado"], versoes=versoes,
                alterado=bool(resultado.get("changed")), codigo_saida=resultado["rc"],
                log=resultado.get("log", ""), modulos_retirados=resultado["modulos_retirados"],
                arquivos_divergentes=resultado["arquivos_divergentes"])


def main():
    modulo = AnsibleModule(
        argument_spec=dict(
            programa=dict(type="path", required=True),
            estado=dict(type="str", choices=["presente", "ausente"], default="presente"),
            arquivo_respostas=dict(type="path", required=True),
            respostas=dict(type="dict", required=True),
            unidades=dict(type="dict", required=True),
            usuario_atalhos=dict(type="str"),
            senha_banco=dict(type="str", no_log=True),
            ambiente=dict(type="dict", default={}, no_log=True),
            remove_retirados=dict(type="bool", default=False),
            linhas_log=dict(type="int", default=20),
        ),
        supports_check_mode=True,
    )
    if not modulo.params["senha_banco"]:
        modulo.fail_json(msg="Falta a senha do administrador do banco (senha_banco): dê-a num "
                             "cofre (ansible-vault) ou em KORVA_DB_SENHA no ambiente do controlador.")
    resultado = dict(changed=False, rc=0, execucoes=[], instalada=False,
                     respostas_alteradas=False, arquivos_divergentes=[], modulos_retirados=[],
                     modulos=[], mensagem="", log="")
    estacao = None
    try:
        estacao = Estacao(modulo)
        if modulo.params["estado"] == "ausente":
            ausente(estacao, modulo, resultado)
        else:
            presente(estacao, modulo, resultado)
    except Falha as falha:
        completa(estacao, resultado)
        resultado.update(falha.dados)
        modulo.fail_json(msg=str(falha), **resultado)
    except OSError as erro:
        completa(estacao, resultado)
        modulo.fail_json(msg="Erro de sistema em %s: %s." % (erro.filename or "?",
                                                            erro.strerror or erro), **resultado)
    completa(estacao, resultado)
    resultado["ansible_facts"] = dict(korva_instalacao=fato(estacao, modulo, resultado))
    modulo.exit_json(**resultado)


def completa(estacao, resultado):
    """The result's keys from the installer's last run."""
    if estacao is None:
        return
    resumo = estacao.ultimo["resumo"]
    resultado.update(rc=estacao.ultimo["rc"], execucoes=estacao.execucoes, resumo=resumo)
    if resumo:
        resultado.update(mensagem=resumo.get("mensagem", ""), log=resumo.get("log") or "",
                         modulos=resumo.get("modulos", []))


if __name__ == "__main__":
    main()
