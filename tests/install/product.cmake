# What the install carries besides the libraries: the manual pages, well formed and naming every
# command and option the installed gadro has; the bash and zsh completions in the places under the
# prefix where those shells look, offering every command and a command's options; the documents
# under share/doc/gadro; and the simulated device as gadro-simdevice, whose --help exits 0.
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../package/install.cmake")
set(gadro "${prefix}/bin/gadro")

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE errors)
  if(result)
    message(FATAL_ERROR "${what} failed (${result}):\n${out}${errors}")
  endif()
  set(out "${out}" PARENT_SCOPE)
  set(errors "${errors}" PARENT_SCOPE)
endfunction()

# The commands the installed gadro lists, and the options each of them lists.
run("gadro --help" env -i "${gadro}" --help)
string(REGEX MATCH "Subcommands:\n.*" listed "${out}")
string(REGEX MATCHALL "\n  [a-z]+ " commands "${listed}")
string(REGEX REPLACE "[\n ]" "" commands "${commands}")
list(LENGTH commands count)
if(count LESS 5)
  message(FATAL_ERROR "gadro --help lists ${count} commands:\n${out}")
endif()
function(options_of command variable)
  run("gadro ${command} --help" env -i "${gadro}" ${command} --help)
  string(REGEX MATCH "\nOptions:\n.*" section "${out}")
  string(REGEX MATCHALL "\n  [^\n]*" lines "${section}")
  set(options "")
  foreach(line IN LISTS lines)
    string(REGEX MATCHALL "(^|[ ,])--[a-z][a-z-]*" names "${line}")
    foreach(name IN LISTS names)
      string(REGEX REPLACE "^[ ,\n]+" "" name "${name}")
      list(APPEND options "${name}")
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES options)
  set(${variable} "${options}" PARENT_SCOPE)
endfunction()

# The manual pages: groff finds nothing to warn about, man renders them, and the page of gadro has a
# section for every command that names each of its options (or names it under OPTIONS, with what
# every command takes).
set(man1 "${prefix}/share/man/man1")
foreach(page gadro gadro-simdevice)
  if(NOT EXISTS "${man1}/${page}.1")
    message(FATAL_ERROR "no manual page ${man1}/${page}.1")
  endif()
  run("groff of ${page}.1" groff -man -ww -z "${man1}/${page}.1")
  if(NOT errors STREQUAL "")
    message(FATAL_ERROR "groff warns about ${page}.1:\n${errors}")
  endif()
endforeach()
execute_process(COMMAND env MANWIDTH=200 MANPATH=${prefix}/share/man man gadro RESULT_VARIABLE result
                OUTPUT_VARIABLE page ERROR_VARIABLE errors)
if(result OR NOT page MATCHES "^GADRO\\(1\\)")
  message(FATAL_ERROR "man gadro from the prefix failed (${result}):\n${errors}${page}")
endif()
# Roff's line-end hyphen and minus aside, the rendered text.
string(REPLACE "‐" "-" page "${page}")
string(REPLACE "−" "-" page "${page}")
# The section OPTIONS holds what every command takes.
string(REGEX MATCH "\nOPTIONS\n([^\n]*\n)*" common "${page}")
string(REGEX REPLACE "^\nOPTIONS\n" "" common "${common}")
string(REGEX REPLACE "\n[A-Z][A-Z ]*\n.*" "" common "${common}")
foreach(command IN LISTS commands)
  string(FIND "${page}" "\n   gadro ${command}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the manual page has no section for gadro ${command}")
  endif()
  # The section: up to the next command's heading or the next section of the page.
  math(EXPR at "${at} + 1")
  string(SUBSTRING "${page}" ${at} -1 section)
  string(REGEX MATCH "\n(   gadro |[A-Z])" next "${section}")
  if(next)
    string(FIND "${section}" "${next}" end)
    string(SUBSTRING "${section}" 0 ${end} section)
  endif()
  options_of(${command} options)
  list(REMOVE_ITEM options --help)
  foreach(option IN LISTS options)
    string(FIND "${section}" "${option}" found)
    string(FIND "${common}" "${option}" found_common)
    if(found EQUAL -1 AND found_common EQUAL -1)
      message(FATAL_ERROR "the manual page names ${option} neither in the section of gadro ${command} nor under OPTIONS")
    endif()
  endforeach()
endforeach()

# bash: the completion, loaded as bash-completion loads it, offers every command and the options
# of a command.
set(bash_completion "${prefix}/share/bash-completion/completions/gadro")
if(NOT EXISTS "${bash_completion}")
  message(FATAL_ERROR "no bash completion ${bash_completion}")
endif()
file(WRITE "${WORK}/complete.sh" [=[
# Completes the last word of the line $2 (empty after a trailing blank) with the completion file $1.
source "$1"
read -ra COMP_WORDS <<< "$2"
[[ $2 == *" " ]] && COMP_WORDS+=("")
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
_gadro
printf '%s\n' "${COMPREPLY[@]}"
]=])
run("bash completion of the commands" env -i "PATH=${prefix}/bin:/usr/bin:/bin" bash "${WORK}/complete.sh"
    "${bash_completion}" "gadro ")
string(REPLACE "\n" ";" offered "${out}")
foreach(command IN LISTS commands)
  if(NOT command IN_LIST offered)
    message(FATAL_ERROR "the bash completion does not offer gadro ${command} (add it to tools/completion/commands.txt):\n${out}")
  endif()
endforeach()
foreach(command IN LISTS commands)
  options_of(${command} options)
  run("bash completion of gadro ${command} --" env -i "PATH=${prefix}/bin:/usr/bin:/bin" bash "${WORK}/complete.sh"
      "${bash_completion}" "gadro ${command} --")
  string(REPLACE "\n" ";" offered "${out}")
  foreach(option IN LISTS options)
    if(NOT option IN_LIST offered)
      message(FATAL_ERROR "the bash completion of gadro ${command} does not offer ${option}:\n${out}")
    endif()
  endforeach()
endforeach()
run("bash completion of --play" env -i "PATH=${prefix}/bin:/usr/bin:/bin" bash "${WORK}/complete.sh"
    "${bash_completion}" "gadro check --play P")
if(NOT out STREQUAL "PROGRAM\n")
  message(FATAL_ERROR "the bash completion of --play P offers:\n${out}")
endif()

# zsh: the completion function parses, and names every command.
set(zsh_completion "${prefix}/share/zsh/site-functions/_gadro")
if(NOT EXISTS "${zsh_completion}")
  message(FATAL_ERROR "no zsh completion ${zsh_completion}")
endif()
find_program(zsh zsh REQUIRED)
run("zsh -n _gadro" "${zsh}" -n "${zsh_completion}")
file(READ "${zsh_completion}" text)
foreach(command IN LISTS commands)
  if(NOT text MATCHES "'${command}:")
    message(FATAL_ERROR "the zsh completion does not offer gadro ${command}")
  endif()
endforeach()

# The documents, and the guide's program beside them.
foreach(doc README.md command-line.md job-file.md chain-file.md library.md simulated-device.md
            examples/library/generate_design.cpp examples/library/CMakeLists.txt)
  if(NOT EXISTS "${prefix}/share/doc/gadro/${doc}")
    message(FATAL_ERROR "share/doc/gadro/${doc} is not installed")
  endif()
endforeach()

# The simulated device: its help on standard output, exit 0.
run("gadro-simdevice --help" env -i "${prefix}/bin/gadro-simdevice" --help)
if(NOT out MATCHES "^usage: gadro-simdevice --device-data DDF" OR NOT errors STREQUAL "")
  message(FATAL_ERROR "gadro-simdevice --help printed:\n${out}${errors}")
endif()
