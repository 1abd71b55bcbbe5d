# korva_arquivo_zip(<output.zip> <target name> FILES <file>...)
# Builds a ZIP archive (deflate) of the files, stored under their bare names, at build time,
# and a custom target that other directories can depend on. Files may be generator
# expressions such as $<TARGET_FILE:...>.
function(korva_arquivo_zip saida alvo)
  cmake_parse_arguments(Z "" "" "FILES" ${ARGN})
  get_filename_component(nome ${saida} NAME_WE)
  set(preparo ${CMAKE_CURRENT_BINARY_DIR}/${nome}_conteudo)
  set(nomes "")
  foreach(arquivo IN LISTS Z_FILES)
    if(arquivo MATCHES "^\\$<TARGET_FILE:(.+)>$")
      list(APPEND nomes "$<TARGET_FILE_NAME:${CMAKE_MATCH_1}>")
    else()
      get_filename_component(base ${arquivo} NAME)
      list(APPEND nomes ${base})
    endif()
  endforeach()
  add_custom_command(OUTPUT ${saida}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${preparo}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${preparo}
    COMMAND ${CMAKE_COMMAND} -E copy ${Z_FILES} ${preparo}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${saida}
    COMMAND ${CMAKE_COMMAND} -E chdir ${preparo}
            ${CMAKE_COMMAND} -E tar cf ${saida} --format=zip ${nomes}
    DEPENDS ${Z_FILES}
    COMMENT "Packing ${nome}.zip"
    VERBATIM)
  add_custom_target(${alvo} DEPENDS ${saida})
endfunction()
