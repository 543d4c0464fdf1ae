# cmake -DSRC=<source tree> -DOUT=<file> -P build_commit.cmake
cmake_minimum_required(VERSION 3.25)
# The short revision of the sources; "0000000" outside a git checkout.
execute_process(COMMAND git -C ${SRC} rev-parse --short=7 HEAD
  OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc ERROR_QUIET)
if(NOT rc EQUAL 0 OR NOT commit MATCHES "^[0-9a-f]+$")
  set(commit "0000000")
endif()
string(SUBSTRING "${commit}0000000" 0 7 commit)
set(text "#include \"config/app_config.hpp\"\nstd::string_view corvella::config::build_commit() { return \"${commit}\"; }\n")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
endif()
if(NOT "${old}" STREQUAL "${text}")
  file(WRITE ${OUT} "${text}")
endif()
