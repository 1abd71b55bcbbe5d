/* Generators: audit rows and transaction-release requests. */
CREATE SEQUENCE ID_UC_AUDITORIA_GEN;
CREATE SEQUENCE GEN_LIBERACAO;
CREATE EXCEPTION E_CODIGO_DESCONHECIDO 'Código não cadastrado em CODIGOS';
