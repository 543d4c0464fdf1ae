# corvella_page_assets: the page's built files packed into a generated C++ source.
# The page comes from ui/dist once `npm run build` has made it, else from the placeholder
# beside this file; CORVELLA_PAGE_DIST names another folder. Both folders are globbed so
# that a newly built page reconfigures the build.
set(CORVELLA_PAGE_DIST "" CACHE PATH "Folder of the built page packed into the program")
set(ui_dist ${PROJECT_SOURCE_DIR}/ui/dist)
file(GLOB_RECURSE ui_dist_files CONFIGURE_DEPENDS ${ui_dist}/*)
if(CORVELLA_PAGE_DIST)
  set(page_dist ${CORVELLA_PAGE_DIST})
elseif(ui_dist_files)
  set(page_dist ${ui_dist})
else()
  set(page_dist ${CMAKE_CURRENT_SOURCE_DIR}/placeholder)
endif()
file(GLOB_RECURSE page_files CONFIGURE_DEPENDS ${page_dist}/*)
set(page_source ${CMAKE_CURRENT_BINARY_DIR}/page_assets.cpp)
add_custom_command(
  OUTPUT ${page_source}
  COMMAND ${CMAKE_COMMAND} -DDIST=${page_dist} -DOUT=${page_source}
          -DWORK=${CMAKE_CURRENT_BINARY_DIR}/page_pack -P ${CMAKE_CURRENT_SOURCE_DIR}/pack_assets.cmake
  DEPENDS ${page_files} ${CMAKE_CURRENT_SOURCE_DIR}/pack_assets.cmake
  COMMENT "Packing the page from ${page_dist}"
  VERBATIM)
add_library(corvella_page_assets STATIC ${page_source})
target_link_libraries(corvella_page_assets PUBLIC corvella_config)

# The build commit: read from git at every build, rewritten only when it changes.
set(commit_source ${CMAKE_CURRENT_BINARY_DIR}/build_commit.cpp)
add_custom_target(corvella_build_commit_source
  COMMAND ${CMAKE_COMMAND} -DSRC=${PROJECT_SOURCE_DIR} -DOUT=${commit_source}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/build_commit.cmake
  BYPRODUCTS ${commit_source}
  VERBATIM)
target_sources(corvella_config PRIVATE ${commit_source})
add_dependencies(corvella_config corvella_build_commit_source)
