# Run at build time (cmake -P): the wizard's version, its manual page made from --help and the
# package's change log, each compressed as Debian wants them.
#   PROGRAMA the built wizard; HELP2MAN, GZIP the tools; NOME the package's name
#   VERSAO, MANUAL, REGISTRO the files to write (the last two get ".gz");
#   MODELO_REGISTRO the change log with @NOME@ and @VERSAO@ to fill in
#   SECOES the manual's own sections (help2man --include): its name line, the environment
function(executa)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 ${ARGN}
                  RESULT_VARIABLE falhou OUTPUT_VARIABLE saida ERROR_VARIABLE saida)
  if(falhou)
    message(FATAL_ERROR "${ARGN} failed (${falhou}):\n${saida}")
  endif()
  set(saida "${saida}" PARENT_SCOPE)
endfunction()

executa(${PROGRAMA} --version)
string(REGEX MATCH "[0-9]+(\\.[0-9]+)+" numero "${saida}")
if(numero STREQUAL "")
  message(FATAL_ERROR "${PROGRAMA} --version names no version:\n${saida}")
endif()
file(WRITE ${VERSAO} "${numero}\n")

# The texts are UTF-8: help2man reads and writes them so only under a UTF-8 locale, and reads
# its own arguments as Latin-1 (hence the name line in the include file).
executa(${HELP2MAN} --no-info --no-discard-stderr --locale=C.UTF-8 --section=1
        --version-string=${numero} --include=${SECOES} --output=${MANUAL} ${PROGRAMA})
set(VERSAO ${numero})
configure_file(${MODELO_REGISTRO} ${REGISTRO} @ONLY)
executa(${GZIP} -9nf ${MANUAL} ${REGISTRO})
