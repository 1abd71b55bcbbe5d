# The private key that KorvaLib embeds to sign EAD records, and its pass phrase.
#
#   KORVA_EAD_CHAVE_PEM     PEM file of a 1024-bit RSA private key (encrypted or not)
#   KORVA_EAD_SENHA_ARQUIVO file whose first line is the key's pass phrase
#
# Both empty: the development key of the source tree (korvalib/chave), which everyone can read
# and which must never sign real files. Give both, from outside the tree, to build with one's
# own key. The key is checked with the openssl command when CMake runs, its public half lands
# beside the library and is embedded too (the verifier's default key), and the choice is
# printed.
set(KORVA_EAD_CHAVE_PEM "" CACHE FILEPATH
    "PEM file of the EAD signing key (empty: the development key of the tree)")
set(KORVA_EAD_SENHA_ARQUIVO "" CACHE FILEPATH
    "File whose first line is the pass phrase of KORVA_EAD_CHAVE_PEM")
find_program(KORVA_OPENSSL openssl REQUIRED)

# Bytes given in hexadecimal as the escapes of a C string literal ("\x2D\x2D...").
function(_korva_bytes_escapados hex saida)
  string(REGEX REPLACE "(..)" "\\\\x\\1" escapados "${hex}")
  set(${saida} "${escapados}" PARENT_SCOPE)
endfunction()

# korva_chave_ead(<target> <public key output>): adds the embedded key to the target's sources
# and writes the key's public half.
function(korva_chave_ead alvo publica)
  set(pasta_desenvolvimento ${PROJECT_SOURCE_DIR}/korvalib/chave)
  if(KORVA_EAD_CHAVE_PEM STREQUAL "" AND KORVA_EAD_SENHA_ARQUIVO STREQUAL "")
    set(pem ${pasta_desenvolvimento}/KorvaLib-EAD-DESENVOLVIMENTO.pem)
    set(senha ${pasta_desenvolvimento}/KorvaLib-EAD-DESENVOLVIMENTO.senha)
    set(descricao "the DEVELOPMENT key of the source tree (public, never for real files)")
  elseif(KORVA_EAD_CHAVE_PEM STREQUAL "" OR KORVA_EAD_SENHA_ARQUIVO STREQUAL "")
    message(FATAL_ERROR "KORVA_EAD_CHAVE_PEM and KORVA_EAD_SENHA_ARQUIVO go together: "
                        "give both (or neither, for the development key).")
  else()
    get_filename_component(pem ${KORVA_EAD_CHAVE_PEM} ABSOLUTE)
    get_filename_component(senha ${KORVA_EAD_SENHA_ARQUIVO} ABSOLUTE)
    set(descricao "${pem}")
    foreach(arquivo IN ITEMS ${pem} ${senha})
      cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${arquivo} NORMALIZE dentro)
      if(dentro)
        message(WARNING "${arquivo} lies inside the source tree: keep signing keys outside it, "
                        "so that they are never committed.")
      endif()
    endforeach()
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${pem} ${senha})

  # The key must open with its pass phrase and be a 1024-bit RSA key: the digest block it
  # signs without padding is 128 bytes long.
  execute_process(
    COMMAND ${KORVA_OPENSSL} rsa -in ${pem} -passin file:${senha} -noout -text
    RESULT_VARIABLE falhou OUTPUT_VARIABLE texto ERROR_VARIABLE erro)
  if(falhou)
    message(FATAL_ERROR "The EAD signing key ${pem} cannot be read with the pass phrase of "
                        "${senha}:\n${erro}")
  endif()
  if(NOT texto MATCHES "^Private-Key: \\(1024 bit")
    string(REGEX MATCH "^[^\n]*" primeira "${texto}")
    message(FATAL_ERROR "The EAD signing key ${pem} must be a 1024-bit RSA key (${primeira}).")
  endif()

  set(provisoria ${CMAKE_CURRENT_BINARY_DIR}/chave-ead-publica.pem)
  execute_process(
    COMMAND ${KORVA_OPENSSL} rsa -in ${pem} -passin file:${senha} -pubout -out ${provisoria}
    RESULT_VARIABLE falhou ERROR_QUIET)
  if(falhou)
    message(FATAL_ERROR "The public half of ${pem} could not be written.")
  endif()
  file(COPY_FILE ${provisoria} ${publica} ONLY_IF_DIFFERENT)
  file(SHA256 ${publica} impressao)

  # The generated source holds the key, its pass phrase and its public half as escaped bytes;
  # only its owner may read it.
  file(READ ${pem} hex HEX)
  _korva_bytes_escapados("${hex}" KORVA_CHAVE_EAD)
  file(READ ${senha} texto_senha)
  string(REGEX MATCH "^[^\r\n]*" texto_senha "${texto_senha}")
  string(HEX "${texto_senha}" hex)
  _korva_bytes_escapados("${hex}" KORVA_SENHA_EAD)
  file(READ ${publica} hex HEX)
  _korva_bytes_escapados("${hex}" KORVA_CHAVE_PUBLICA_EAD)
  set(fonte ${CMAKE_CURRENT_BINARY_DIR}/ChaveEmbutida.cpp)
  configure_file(${PROJECT_SOURCE_DIR}/korvalib/ead/ChaveEmbutida.cpp.in ${fonte} @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE)
  target_sources(${alvo} PRIVATE ${fonte})

  message(NOTICE "KorvaLib EAD signing key: ${descricao}\n"
                 "  public half ${publica}, SHA-256 ${impressao}")
endfunction()
