# Run at build time (cmake -P): the wizard's version, the programs' manual pages made from their
# --help and the package's change log, each compressed as Debian wants them.
#   PROGRAMA the built wizard, whose version is the package's; HELP2MAN, GZIP the tools;
#   NOME the package's name; VERSAO, REGISTRO the files to write (the change log gets ".gz");
#   MODELO_REGISTRO the change log with @NOME@ and @VERSAO@ to fill in;
#   MANUAIS a list of "program|sections|manual": the built program, the manual's own sections
#     (help2man --include: its name line, the environment) and the manual page to write
#     (it gets ".gz")
#   ESCRITOS a list of "template|manual": manual pages written by hand (where help2man garbles
#     the --help text), with @VERSAO@, @DATA@ and @LIBDIR@ to fill in
#   LIBDIR the installed libraries' folder
# Dates come from SOURCE_DATE_EPOCH when it is set, so two builds give the same pages.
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
foreach(item IN LISTS MANUAIS)
  string(REPLACE "|" ";" partes "${item}")
  list(GET partes 0 programa)
  list(GET partes 1 secoes)
  list(GET partes 2 manual)
  executa(${HELP2MAN} --no-info --no-discard-stderr --locale=C.UTF-8 --section=1
          --version-string=${numero} --include=${secoes} --output=${manual} ${programa})
  executa(${GZIP} -9nf ${manual})
endforeach()
set(VERSAO ${numero})
string(TIMESTAMP DATA "%Y-%m-%d" UTC)
foreach(item IN LISTS ESCRITOS)
  string(REPLACE "|" ";" partes "${item}")
  list(GET partes 0 modelo)
  list(GET partes 1 manual)
  configure_file(${modelo} ${manual} @ONLY)
  executa(${GZIP} -9nf ${manual})
endforeach()
configure_file(${MODELO_REGISTRO} ${REGISTRO} @ONLY)
executa(${GZIP} -9nf ${REGISTRO})
