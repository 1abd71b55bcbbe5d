# -*- coding: utf-8 -*-
"""Notes the result of the role's installer task on each workstation, and of any task that
failed, one line each in the file KORVA_TESTE_RESULTADOS names:
<host> <changed sim|nao> <failed sim|nao> <JSON result>."""

import json
import os

from ansible.plugins.callback import CallbackBase

DOCUMENTATION = r"""
name: resultado_korva
type: aggregate
short_description: Notes the installer task's result per workstation for the tests
description:
  - Appends one line per workstation to the file named by KORVA_TESTE_RESULTADOS for the
    installer task, and for every task that failed.
"""

TAREFA = "Instala, atualiza ou remove o sistema"


class CallbackModule(CallbackBase):
    CALLBACK_VERSION = 2.0
    CALLBACK_TYPE = "aggregate"
    CALLBACK_NAME = "resultado_korva"
    CALLBACK_NEEDS_ENABLED = True

    def _anota(self, resultado, falhou):
        destino = os.environ.get("KORVA_TESTE_RESULTADOS")
        if not destino or not (falhou or resultado.task_name.endswith(TAREFA)):
            return
        dados = dict(resultado._result, tarefa=resultado.task_name)
        with open(destino, "a", encoding="utf-8") as arquivo:
            arquivo.write("%s %s %s %s\n" % (
                resultado._host.get_name(), "sim" if dados.get("changed") else "nao",
                "sim" if falhou else "nao", json.dumps(dados, ensure_ascii=False, sort_keys=True)))

    def v2_runner_on_ok(self, result):
        self._anota(result, False)

    def v2_runner_on_failed(self, result, ignore_errors=False):
        self._anota(result, True)
