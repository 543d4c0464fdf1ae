# cmake -DDIST=<built page> -DOUT=<source to write> -DWORK=<scratch folder> -P pack_assets.cmake
cmake_minimum_required(VERSION 3.25)
# Writes a C++ source that defines config::page_assets() over the four files of the page,
# each gzip-compressed unless that does not make it smaller. Anything but exactly four files
# fails the build: the page's references and the served paths must agree.
file(GLOB_RECURSE files RELATIVE ${DIST} ${DIST}/*)
list(SORT files)
list(LENGTH files count)
if(NOT count EQUAL 4)
  string(REPLACE ";" "\n  " listed "${files}")
  message(FATAL_ERROR "${DIST} must hold exactly the four files of the page (index.html, "
                      "its script, its style sheet, the mark); it holds ${count}:\n  ${listed}")
endif()
if(NOT "index.html" IN_LIST files)
  message(FATAL_ERROR "${DIST} holds no index.html")
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(arrays "")
set(rows "")
set(n 0)
foreach(f IN LISTS files)
  get_filename_component(ext ${f} LAST_EXT)
  if(ext STREQUAL ".html")
    set(type "text/html")
  elseif(ext STREQUAL ".js")
    set(type "text/javascript")
  elseif(ext STREQUAL ".css")
    set(type "text/css")
  elseif(ext STREQUAL ".png")
    set(type "image/png")
  elseif(ext STREQUAL ".svg")
    set(type "image/svg+xml")
  else()
    message(FATAL_ERROR "no content type for ${f}")
  endif()
  file(SIZE ${DIST}/${f} plain_size)
  file(ARCHIVE_CREATE OUTPUT ${WORK}/${n}.gz PATHS ${DIST}/${f} FORMAT raw
       COMPRESSION GZip COMPRESSION_LEVEL 9)
  file(SIZE ${WORK}/${n}.gz packed_size)
  if(packed_size LESS plain_size)
    set(stored ${WORK}/${n}.gz)
    set(encoding "gzip")
  else()
    set(stored ${DIST}/${f})
    set(encoding "")
  endif()
  file(READ ${stored} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND arrays "const unsigned char file${n}[] = {${bytes}};\n")
  string(APPEND rows "    {\"/${f}\", \"${type}\", \"${encoding}\", file${n}, ${plain_size}},\n")
  math(EXPR n "${n} + 1")
endforeach()
file(WRITE ${OUT}.tmp "// Generated from ${DIST} by pack_assets.cmake; do not edit.
#include \"config/assets.hpp\"

namespace corvella::config {
namespace {
${arrays}}  // namespace

const AssetTable& page_assets() {
  static const StaticAssetTable table({
${rows}  });
  return table;
}

}  // namespace corvella::config
")
file(RENAME ${OUT}.tmp ${OUT})
