SET TERM ^ ;

/* The next value of a named counter of CODIGOS, advanced by INCREMENTO. A name that is not
   there raises E_CODIGO_DESCONHECIDO. */
CREATE PROCEDURE GERACODIGO (NOME VARCHAR(63), INCREMENTO INTEGER)
RETURNS (NOVO INTEGER)
AS
BEGIN
    UPDATE CODIGOS SET VALOR = VALOR + :INCREMENTO WHERE NOME = :NOME
        RETURNING VALOR INTO :NOVO;
    IF (ROW_COUNT = 0) THEN
        EXCEPTION E_CODIGO_DESCONHECIDO;
    SUSPEND;
END^

/* The next transaction-release request number. */
CREATE PROCEDURE PROXLIBERACAO (INCREMENTO INTEGER)
RETURNS (NOVO INTEGER)
AS
BEGIN
    NOVO = GEN_ID(GEN_LIBERACAO, :INCREMENTO);
    SUSPEND;
END^

/* Semaphore: a named flag (TIPO) that one computer at a time holds.
     OPERACAO 'PEGA'     takes the flag: 'OK' when it was free or already held by COMPUTADOR,
                         'OCUPADO' when another computer holds it (the take is atomic: the
                         primary key refuses a second holder).
     OPERACAO 'LIBERA'   releases it: 'OK' when COMPUTADOR held it, 'LIVRE' when nobody did,
                         'OCUPADO' when another computer holds it (nothing changes).
     OPERACAO 'CONSULTA' answers 'LIVRE' or the name of the computer that holds it.
   Any other operation answers 'INVALIDA'. One row is always returned. */
CREATE PROCEDURE SP_SEMAFORO (OPERACAO VARCHAR(20), COMPUTADOR VARCHAR(60), TIPO VARCHAR(60))
RETURNS (RETORNO VARCHAR(60))
AS
DECLARE VARIABLE DONO VARCHAR(60);
BEGIN
    DONO = NULL;
    SELECT COMPUTADOR FROM SEMAFORO WHERE TIPO = :TIPO INTO :DONO;
    IF (UPPER(OPERACAO) = 'PEGA') THEN
    BEGIN
        IF (DONO IS NULL) THEN
        BEGIN
            RETORNO = 'OK';
            BEGIN
                INSERT INTO SEMAFORO (TIPO, COMPUTADOR) VALUES (:TIPO, :COMPUTADOR);
                WHEN GDSCODE unique_key_violation DO
                    RETORNO = 'OCUPADO';
            END
        END
        ELSE IF (DONO = COMPUTADOR) THEN
            RETORNO = 'OK';
        ELSE
            RETORNO = 'OCUPADO';
    END
    ELSE IF (UPPER(OPERACAO) = 'LIBERA') THEN
    BEGIN
        IF (DONO IS NULL) THEN
            RETORNO = 'LIVRE';
        ELSE IF (DONO = COMPUTADOR) THEN
        BEGIN
            DELETE FROM SEMAFORO WHERE TIPO = :TIPO AND COMPUTADOR = :COMPUTADOR;
            RETORNO = 'OK';
        END
        ELSE
            RETORNO = 'OCUPADO';
    END
    ELSE IF (UPPER(OPERACAO) = 'CONSULTA') THEN
        RETORNO = COALESCE(DONO, 'LIVRE');
    ELSE
        RETORNO = 'INVALIDA';
    SUSPEND;
END^

/* Parties whose name begins with P_NOME (and, when given, with that CPF or CNPJ);
   P_RESTRICAO 'S' keeps only parties with a restriction. */
CREATE PROCEDURE CONSULTA_CLIENTES (P_NOME VARCHAR(100), P_CPF VARCHAR(14), P_CNPJ VARCHAR(18),
                                    P_RESTRICAO CHAR(1))
RETURNS (NOME VARCHAR(100), CPF VARCHAR(14), CNPJ VARCHAR(18), TIPO VARCHAR(20),
         FUNCAO VARCHAR(40), LIVRO VARCHAR(10), FOLHA VARCHAR(10), TERMO VARCHAR(10),
         DATA DATE, RESTRICAO CHAR(1))
AS
BEGIN
    FOR SELECT P.NOME, P.CPF, P.CNPJ, P.TIPO, P.FUNCAO, P.LIVRO, P.FOLHA, P.TERMO, P.DATA,
               P.RESTRICAO
        FROM PARTES P
        WHERE P.NOME STARTING WITH :P_NOME
          AND (:P_CPF = '' OR P.CPF = :P_CPF)
          AND (:P_CNPJ = '' OR P.CNPJ = :P_CNPJ)
          AND (:P_RESTRICAO <> 'S' OR P.RESTRICAO = 'S')
        INTO :NOME, :CPF, :CNPJ, :TIPO, :FUNCAO, :LIVRO, :FOLHA, :TERMO, :DATA, :RESTRICAO
    DO
        SUSPEND;
END^

SET TERM ; ^
COMMIT;
