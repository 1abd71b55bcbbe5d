# korva_embute_recursos(<target> <NAME> <file> [<NAME> <file> ...])
# Embeds files into an executable as program resources found by name (platform/Recursos.h).
# The bytes are pulled in by the assembler (.incbin), which is fast for files of any size;
# a change of a file rebuilds the embedding. A file may be the output of a custom command of
# the same directory, or of another directory when the caller adds the target dependency.
function(korva_embute_recursos alvo)
  set(args ${ARGN})
  set(asm "")
  set(registro "#include \"platform/Recursos.h\"\n\n")
  set(arquivos "")
  while(args)
    list(POP_FRONT args nome arquivo)
    string(APPEND asm
      "    .section .rodata.korva_${nome},\"a\"\n"
      "    .balign 16\n"
      "korva_recurso_${nome}_inicio:\n"
      "    .incbin \"${arquivo}\"\n"
      "korva_recurso_${nome}_fim:\n"
      "    .byte 0\n")
    string(APPEND registro
      "extern \"C\" const char korva_recurso_${nome}_inicio[];\n"
      "extern \"C\" const char korva_recurso_${nome}_fim[];\n"
      "static const bool registrado_${nome} = korva::RegistraRecurso(\"${nome}\",\n"
      "    korva_recurso_${nome}_inicio, korva_recurso_${nome}_fim);\n\n")
    list(APPEND arquivos ${arquivo})
  endwhile()
  string(REGEX REPLACE "(korva_recurso_[A-Za-z0-9_]+):" "    .globl \\1\n    .hidden \\1\n\\1:" asm "${asm}")
  string(APPEND asm "    .section .note.GNU-stack,\"\",@progbits\n")
  set(fonte_asm ${CMAKE_CURRENT_BINARY_DIR}/${alvo}_recursos.S)
  set(fonte_cpp ${CMAKE_CURRENT_BINARY_DIR}/${alvo}_recursos.cpp)
  file(CONFIGURE OUTPUT ${fonte_asm} CONTENT "${asm}")
  file(CONFIGURE OUTPUT ${fonte_cpp} CONTENT "${registro}")
  set_source_files_properties(${fonte_asm} PROPERTIES OBJECT_DEPENDS "${arquivos}")
  target_sources(${alvo} PRIVATE ${fonte_asm} ${fonte_cpp})
endfunction()
