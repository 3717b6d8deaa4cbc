# The library guide (docs/library.md) and its host program (examples/library), from the installed
# package only. Every block of code the guide quotes is the program's text. The program is built
# twice, with CMake (find_package(gadro), gadro::gadro) and with pkg-config (gadro.pc), and each
# build runs without LD_LIBRARY_PATH and writes the small design, secured with the sample keys.
# Both write the same bytes; the installed gadro finds the files sound and plays PROGRAM through to
# VERIFY; OpenOCD plays the SVF program file into the installed gadro-simdevice, and the device then
# holds what the inputs say: the core data rows, the lock row, both keys, the user code and lock bits.
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../package/install.cmake")
set(guide "${SOURCE}/examples/library")
set(keys "${SOURCE}/examples/designs/keys")
set(core "${SOURCE}/examples/designs/small/small.dat")

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(result)
    message(FATAL_ERROR "${what} failed (${result}):\n${out}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

# The guide's code blocks, each found in the program as it stands.
file(READ "${SOURCE}/docs/library.md" doc)
file(READ "${guide}/generate_design.cpp" program)
set(blocks 0)
set(rest "${doc}")
while(TRUE)
  string(FIND "${rest}" "```cpp\n" start)
  if(start EQUAL -1)
    break()
  endif()
  math(EXPR start "${start} + 7")
  string(SUBSTRING "${rest}" ${start} -1 rest)
  string(FIND "${rest}" "```" stop)
  string(SUBSTRING "${rest}" 0 ${stop} block)
  string(SUBSTRING "${rest}" ${stop} -1 rest)
  string(FIND "${program}" "${block}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "docs/library.md quotes code that examples/library/generate_design.cpp does not hold:\n${block}")
  endif()
  math(EXPR blocks "${blocks} + 1")
endwhile()
if(NOT blocks EQUAL 4)
  message(FATAL_ERROR "docs/library.md quotes ${blocks} blocks of the program; set-up, design, keys and errors are 4")
endif()

# The two builds.
run("configuring the guide's program" "${CMAKE_COMMAND}" -S "${guide}" -B "${WORK}/cmake" -G Ninja
    "-DCMAKE_PREFIX_PATH=${prefix}" "-DCMAKE_CXX_COMPILER=${CXX}")
run("building the guide's program with CMake" "${CMAKE_COMMAND}" --build "${WORK}/cmake")
set(ENV{PKG_CONFIG_PATH} "${prefix}/lib/pkgconfig")
run("pkg-config gadro" pkg-config --cflags --libs gadro)
separate_arguments(flags UNIX_COMMAND "${out}")
run("pkg-config libdir" pkg-config --variable=libdir gadro)
string(STRIP "${out}" libdir)
file(MAKE_DIRECTORY "${WORK}/pkgconfig")
run("building the guide's program with pkg-config" "${CXX}" -std=c++17 "${guide}/generate_design.cpp" ${flags}
    "-Wl,-rpath,${libdir}" -o "${WORK}/pkgconfig/generate_design")

foreach(build cmake pkgconfig)
  file(MAKE_DIRECTORY "${WORK}/${build}/out")
  run("the guide's program (${build})" env -i SOURCE_DATE_EPOCH=1700000000 "${WORK}/${build}/generate_design"
      "${prefix}/share/gadro" "${core}" "${WORK}/${build}/out/guide.stp" "${keys}/pass.key" "${keys}/aes.key")
  if(NOT out MATCHES "out/guide.stp written, design checksum [0-9A-F]+")
    message(FATAL_ERROR "the guide's program (${build}) printed:\n${out}")
  endif()
endforeach()
# The program's errors, as the guide shows them: the step and code of a failed generation with the
# library's own message, a refused key file named by file and line and never quoted, a settings
# file that is missing. Each writes no STAPL file.
file(WRITE "${WORK}/short.key" "# a key one digit short\n2B7E151628AED2A6ABF7158809CF4F3\n")
set(failures
    "1|reading the core data file failed [(]GadroError_t 2, eArrayDataError[)].*cannot open the core data file ${WORK}/none.dat|${prefix}/share/gadro|${WORK}/none.dat"
    "2|${WORK}/short.key:2: a key is 32 hexadecimal digits|${prefix}/share/gadro|${core}|${WORK}/short.key|${keys}/aes.key"
    "2|${WORK}/dies/KQ4T2F6.settings: cannot open the settings file|${WORK}|${core}")
foreach(failure IN LISTS failures)
  string(REPLACE "|" ";" failure "${failure}")
  list(POP_FRONT failure status expected bundle core_file)
  file(REMOVE "${WORK}/failed.stp")
  execute_process(COMMAND env -i "${WORK}/cmake/generate_design" "${bundle}" "${core_file}" "${WORK}/failed.stp" ${failure}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL status OR NOT out MATCHES "${expected}" OR out MATCHES "2B7E1516" OR EXISTS "${WORK}/failed.stp")
    message(FATAL_ERROR "the guide's program, expected to exit ${status} with '${expected}', exited ${result}:\n${out}")
  endif()
endforeach()

foreach(file guide.stp guide.stp_EPV.SVF guide.stp_V.SVF)
  run("comparing ${file}" "${CMAKE_COMMAND}" -E compare_files "${WORK}/cmake/out/${file}" "${WORK}/pkgconfig/out/${file}")
endforeach()

set(out_dir "${WORK}/cmake/out")
run("installed gadro check" env -i "${prefix}/bin/gadro" check "${out_dir}/guide.stp" "${out_dir}/guide.stp_EPV.SVF"
    "${out_dir}/guide.stp_V.SVF")
run("installed gadro check --play PROGRAM" env -i "${prefix}/bin/gadro" check --json --play PROGRAM "${out_dir}/guide.stp")
set(report "${out}")
foreach(member_value "passed;ON" "files;0;play;device;usercode;600D0001" "files;0;play;device;lock_bits;#010110100101"
                     "files;0;play;device;pass_key_set;ON" "files;0;play;device;aes_key_set;ON")
  list(POP_BACK member_value want)
  string(JSON got GET "${report}" ${member_value})
  if(NOT got STREQUAL want)
    message(FATAL_ERROR "gadro check --play: ${member_value} is ${got}, not ${want}:\n${report}")
  endif()
endforeach()

# OpenOCD plays the SVF program file (its timed waits shortened: the device has no timing) into the
# installed simulated device.
file(READ "${out_dir}/guide.stp_EPV.SVF" svf)
string(REGEX REPLACE "RUNTEST IDLE [1-9][0-9]* SEC;" "RUNTEST IDLE 1E-3 SEC;" svf "${svf}")
file(WRITE "${WORK}/played.svf" "${svf}")
set(state "${WORK}/device.json")
file(WRITE "${WORK}/play.sh" [=[
# The device in the background; OpenOCD plays once it listens; the device writes its state and ends.
  "$1" --device-data "$2" --port-file "$3/device.port" --state "$3/device.json" --timeout 120 &
  device=$!
  for i in $(seq 300); do [ -s "$3/device.port" ] && break; sleep 0.1; done
  timeout 150 openocd -c 'adapter driver remote_bitbang' -c 'remote_bitbang host 127.0.0.1' \
    -c "remote_bitbang port $(cat "$3/device.port")" -c 'transport select jtag' \
    -c 'jtag newtap chip tap -irlen 8' -c init -c "svf -quiet $3/played.svf" -c shutdown ||
    { kill $device; exit 1; }
  wait $device]=])
run("OpenOCD into the installed gadro-simdevice" bash "${WORK}/play.sh" "${prefix}/bin/gadro-simdevice"
    "${prefix}/share/gadro/ddf/KQ4T2F6.ddf" "${WORK}")
file(READ "${state}" device)
run("the state file's mode" stat -c %a "${state}")
if(NOT out STREQUAL "600\n")
  message(FATAL_ERROR "the device's state file has mode ${out}, not 600")
endif()

# What the inputs say the device holds: the keys of the key files, the user code and lock bits the
# program gives, and the core data file's rows, shifted in from its last character.
function(key_of file variable)
  file(STRINGS "${file}" lines REGEX "^[0-9A-Fa-f]+$")
  string(TOUPPER "${lines}" key)
  set(${variable} "${key}" PARENT_SCOPE)
endfunction()
key_of("${keys}/pass.key" pass_key)
key_of("${keys}/aes.key" aes_key)
foreach(member_value "ukey;${pass_key}" "dmk;${aes_key}" "ulock;usercode;600D0001" "ulock;lock_bits;#010110100101")
  list(POP_BACK member_value want)
  string(JSON got GET "${device}" ${member_value})
  if(NOT got STREQUAL want)
    message(FATAL_ERROR "the device's ${member_value} is ${got}, not ${want}")
  endif()
endforeach()
string(JSON failed LENGTH "${device}" failed_checks)
if(NOT failed EQUAL 0)
  string(JSON checks GET "${device}" failed_checks)
  message(FATAL_ERROR "the device failed checks: ${checks}")
endif()

file(STRINGS "${core}" rows REGEX "^[01]+$")
list(POP_FRONT rows lock_row)
list(JOIN rows "" stream)
function(reversed text variable)
  string(LENGTH "${text}" length)
  set(result "")
  set(at ${length})
  while(at GREATER 0)
    # Reverses by chunks of 64, each chunk reversed character by character.
    math(EXPR from "${at} - 64")
    if(from LESS 0)
      set(from 0)
    endif()
    math(EXPR count "${at} - ${from}")
    string(SUBSTRING "${text}" ${from} ${count} chunk)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last} 0 -1)
      string(SUBSTRING "${chunk}" ${i} 1 c)
      string(APPEND result "${c}")
    endforeach()
    set(at ${from})
  endwhile()
  set(${variable} "${result}" PARENT_SCOPE)
endfunction()
reversed("${stream}" stream)
reversed("${lock_row}" lock_row)
string(JSON rlock GET "${device}" rlock bits)
if(NOT rlock STREQUAL lock_row)
  message(FATAL_ERROR "the device's lock row is not the core data file's first row")
endif()
string(JSON count LENGTH "${device}" array_rows)
list(LENGTH rows want_rows)
if(NOT count EQUAL want_rows)
  message(FATAL_ERROR "the device holds ${count} array rows, the core data file ${want_rows}")
endif()
string(LENGTH "${lock_row}" row_bits)
math(EXPR last "${count} - 1")
foreach(r RANGE ${last})
  string(JSON address GET "${device}" array_rows ${r} address)
  string(JSON bits GET "${device}" array_rows ${r} bits)
  math(EXPR from "${address} * ${row_bits}")
  string(SUBSTRING "${stream}" ${from} ${row_bits} want)
  if(NOT bits STREQUAL want)
    message(FATAL_ERROR "the device's array row ${address} is not the core data file's")
  endif()
endforeach()
