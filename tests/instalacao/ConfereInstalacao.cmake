# Installs the build into a fresh prefix and checks the installed tree: the wizard, the EAD
# tool, the module publisher with its manual page, the two libraries with the public header
# and key, and the driver library, each starting or loading from there with its run paths.
#
#   cmake -DBUILD=<build folder> -DCARREGA=<korva_carrega_instalado> -DPREFIXO=<folder>
#         -DCMAKE_INSTALL_BINDIR=... -DCMAKE_INSTALL_LIBDIR=... (the build's own folders: a
#         tree configured for /usr installs its libraries in the multiarch folder)
#         -P ConfereInstalacao.cmake

file(REMOVE_RECURSE ${PREFIXO})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIXO}
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)

include(GNUInstallDirs)
set(bin ${PREFIXO}/${CMAKE_INSTALL_BINDIR})
set(lib ${PREFIXO}/${CMAKE_INSTALL_LIBDIR})
set(include ${PREFIXO}/${CMAKE_INSTALL_INCLUDEDIR})
foreach(arquivo IN ITEMS ${bin}/KORVA_INSTALL ${bin}/korva-ead ${bin}/korva-modulo
                         ${PREFIXO}/${CMAKE_INSTALL_MANDIR}/man1/korva-modulo.1.gz ${lib}/libKorvaLib.so ${lib}/libKorvaMM.so
                         ${lib}/libdbxfb.so ${lib}/KorvaLib-EAD-publica.pem
                         ${include}/korvalib.h ${include}/KorvaMM.h)
  if(NOT EXISTS ${arquivo})
    message(FATAL_ERROR "not installed: ${arquivo}")
  endif()
endforeach()

# The libraries load from the prefix, and what they need of the project comes from there too.
execute_process(COMMAND ${CARREGA} ${lib}/libKorvaLib.so ${lib} GeraEAD GeraMD5Arquivo
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CARREGA} ${lib}/libdbxfb.so ${lib} COMMAND_ERROR_IS_FATAL ANY)

# The wizard starts from there and runs until stopped (a program that cannot be loaded ends at
# once, with status 127).
set(casa ${PREFIXO}/casa)
file(MAKE_DIRECTORY ${casa})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen HOME=${casa}
          XDG_DATA_HOME=${casa}/dados XDG_CONFIG_HOME=${casa}/config XDG_RUNTIME_DIR=${casa}
          KORVA_UNIDADES=C=${casa}
          timeout 3 ${bin}/KORVA_INSTALL
  RESULT_VARIABLE resultado)
if(NOT resultado EQUAL 124)
  message(FATAL_ERROR "the installed wizard did not keep running (status ${resultado})")
endif()

# The EAD tool signs and checks a file from there, through the installed library.
file(WRITE ${casa}/assinado.txt "A\nB\n")
foreach(acao IN ITEMS assina verifica)
  execute_process(COMMAND ${bin}/korva-ead ${acao} ${casa}/assinado.txt
                  RESULT_VARIABLE resultado OUTPUT_QUIET)
  if(NOT resultado EQUAL 0)
    message(FATAL_ERROR "the installed korva-ead ${acao} ended with status ${resultado}")
  endif()
endforeach()

# The module publisher makes a key pair from there.
execute_process(COMMAND ${bin}/korva-modulo gera-chave ${casa}/editor.pem ${casa}/editor-publica.pem
                RESULT_VARIABLE resultado OUTPUT_QUIET)
if(NOT resultado EQUAL 0 OR NOT EXISTS ${casa}/editor-publica.pem)
  message(FATAL_ERROR "the installed korva-modulo gera-chave ended with status ${resultado}")
endif()
file(REMOVE_RECURSE ${PREFIXO})
