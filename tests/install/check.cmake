# Installs the build tree into a scratch prefix and runs the installed gadro from there with an
# empty environment: no LD_LIBRARY_PATH, no variables. A job without a bundle key is generated with
# the installed device data bundle, and the files written are checked and played.
include("${CMAKE_CURRENT_LIST_DIR}/../package/install.cmake")

file(COPY "${SOURCE}/examples/designs/small/small.dat" DESTINATION "${WORK}/job")
file(WRITE "${WORK}/job/job.toml" "output = \"out/small.stp\"\noptions = [\"SVF\", \"VERIFICATION\"]\n"
           "[device]\nfamily = \"ORVANE\"\ndie = \"KQ4T2F6\"\npackage = \"VQ100\"\n"
           "[design]\nname = \"installed\"\nusercode = \"00001234\"\n"
           "[core]\nfile = \"small.dat\"\n")

function(run_installed expected)
  execute_process(COMMAND env -i "${prefix}/bin/gadro" ${ARGN} WORKING_DIRECTORY "${WORK}/job"
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "installed gadro ${ARGN} failed (${result}):\n${out}")
  endif()
  if(NOT out MATCHES "${expected}")
    message(FATAL_ERROR "installed gadro ${ARGN}: no '${expected}' in:\n${out}")
  endif()
endfunction()

run_installed("Design checksum" generate job.toml)
run_installed("out/small.stp: sound STAPL program" check out/small.stp out/small.stp_V.SVF out/small.stp_EPV.SVF)
run_installed("the file's VERIFY: passed" check --play PROGRAM out/small.stp)
run_installed("share/gadro" list)
run_installed("design: +installed" info out/small.stp)
