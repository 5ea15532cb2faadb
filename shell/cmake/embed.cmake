# Writes a C++ table and an assembler file that pulls every listed file in with
# .incbin, so the programs carry their page tree (and script texts) inside them.
#   -DBASE=<folder> -DFILES=<a;b;...> (paths relative to BASE) -DNAME=<symbol prefix>
#   -DOUT_CPP=<file.cpp> -DOUT_ASM=<file.S>
cmake_minimum_required(VERSION 3.20)

string(REPLACE "|" ";" FILES "${FILES}")
set(asm ".section .rodata\n")
set(cpp "// Generated from ${BASE}; do not edit.\n#include \"embedded.h\"\n\n")
set(rows "")
set(i 0)
foreach(rel IN LISTS FILES)
  if(rel STREQUAL "")
    continue()
  endif()
  set(abs "${BASE}/${rel}")
  string(REPLACE "\\" "\\\\" abs_esc "${abs}")
  string(REPLACE "\"" "\\\"" abs_esc "${abs_esc}")
  string(REPLACE "\\" "\\\\" rel_esc "${rel}")
  string(REPLACE "\"" "\\\"" rel_esc "${rel_esc}")
  set(sym "${NAME}_${i}")
  string(APPEND asm ".balign 16\n.global ${sym}\n.global ${sym}_end\n${sym}:\n.incbin \"${abs_esc}\"\n${sym}_end:\n.byte 0\n")
  string(APPEND cpp "extern \"C\" const char ${sym}[];\nextern \"C\" const char ${sym}_end[];\n")
  string(APPEND rows "    {\"${rel_esc}\", {${sym}, static_cast<std::size_t>(${sym}_end - ${sym})}},\n")
  math(EXPR i "${i} + 1")
endforeach()
string(APPEND asm ".section .note.GNU-stack,\"\",@progbits\n")
string(APPEND cpp "\nnamespace zelvar {\n\nconst FileTree &${NAME}() {\n  static const FileTree tree{\n${rows}  };\n  return tree;\n}\n\n} // namespace zelvar\n")

file(WRITE "${OUT_CPP}" "${cpp}")
file(WRITE "${OUT_ASM}" "${asm}")
