# korva_arquivo_zip(<output.zip> <target name> FILES <file>...)
# Builds a ZIP archive (deflate) of the files, stored under their bare names, at build time,
# and a custom target that other directories can depend on. Files may be generator
# expressions such as $<TARGET_FILE:...>; the archive holds those binaries stripped (a
# workstation needs no debug information), except in a build with the sanitizers. With
# SOURCE_DATE_EPOCH in the environment when configuring, every entry carries that time, so two
# builds of one commit give the same bytes.
function(korva_arquivo_zip saida alvo)
  cmake_parse_arguments(Z "" "" "FILES" ${ARGN})
  get_filename_component(nome ${saida} NAME_WE)
  set(preparo ${CMAKE_CURRENT_BINARY_DIR}/${nome}_conteudo)
  set(nomes "")
  set(desbasta "")
  foreach(arquivo IN LISTS Z_FILES)
    if(arquivo MATCHES "^\\$<TARGET_FILE:(.+)>$")
      list(APPEND nomes "$<TARGET_FILE_NAME:${CMAKE_MATCH_1}>")
      if(CMAKE_STRIP AND NOT KORVA_SANITIZE AND NOT KORVA_FUZZ)
        list(APPEND desbasta COMMAND ${CMAKE_STRIP} --strip-unneeded
             "${preparo}/$<TARGET_FILE_NAME:${CMAKE_MATCH_1}>")
      endif()
    else()
      get_filename_component(base ${arquivo} NAME)
      list(APPEND nomes ${base})
    endif()
  endforeach()
  set(data "")
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    string(TIMESTAMP quando "%Y-%m-%d %H:%M:%S UTC" UTC)
    set(data "--mtime=${quando}")
  endif()
  add_custom_command(OUTPUT ${saida}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${preparo}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${preparo}
    COMMAND ${CMAKE_COMMAND} -E copy ${Z_FILES} ${preparo}
    ${desbasta}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${saida}
    COMMAND ${CMAKE_COMMAND} -E chdir ${preparo}
            ${CMAKE_COMMAND} -E tar cf ${saida} --format=zip ${data} ${nomes}
    DEPENDS ${Z_FILES}
    COMMENT "Packing ${nome}.zip"
    VERBATIM)
  add_custom_target(${alvo} DEPENDS ${saida})
endfunction()
