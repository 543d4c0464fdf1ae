# Shared build rules: dependencies of both trees and the module convention.
#
# A module is one folder under src/. Its CMakeLists.txt calls
#   corvella_module(NAME <name> [DEPS <module>...] [LIBS <lib>...])
# and gets:
#   corvella_<name>   a static library of every *.cpp in the folder that is not a test,
#                     benchmark or fuzz source (an interface library when there is none);
#   <name>_tests      a GoogleTest program of the folder's *_test.cpp files, plus its
#                     *_wintest.cpp files in the Windows tree. Natively its cases are listed
#                     by ctest one by one; in the Windows tree ctest runs it through Wine.
# Test programs link corvella_testsupport (the fake desktop) when it exists.

include_guard(GLOBAL)

# At file scope: GoogleTest's discovery keeps a variable that a function scope would lose.
if(NOT CMAKE_CROSSCOMPILING)
  include(GoogleTest)
endif()

function(corvella_dependencies)
  add_compile_definitions(FMT_HEADER_ONLY)
  if(WIN32)
    # Header-only libraries reach the mingw tree through a folder of links, so that the
    # Linux /usr/include never enters it.
    set(deps ${CMAKE_BINARY_DIR}/deps/include)
    file(MAKE_DIRECTORY ${deps})
    set(CORVELLA_HEADER_ROOT /usr/include CACHE PATH
        "Folder that holds the boost/ and fmt/ headers for the Windows tree")
    foreach(lib boost fmt)
      if(NOT EXISTS ${deps}/${lib})
        file(CREATE_LINK ${CORVELLA_HEADER_ROOT}/${lib} ${deps}/${lib} SYMBOLIC)
      endif()
    endforeach()
    include_directories(SYSTEM ${deps})
    add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 NTDDI_VERSION=0x0A000006
                            UNICODE _UNICODE NOMINMAX BOOST_ALL_NO_LIB)
    add_link_options(-static -static-libgcc -static-libstdc++)
    if(CORVELLA_TESTS)
      set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
      set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
      set(CORVELLA_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for the Windows tree")
      add_subdirectory(${CORVELLA_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
      foreach(t gtest gtest_main gmock gmock_main)
        if(NOT TARGET GTest::${t})
          add_library(GTest::${t} ALIAS ${t})
        endif()
      endforeach()
    endif()
    add_library(corvella_zlib STATIC IMPORTED GLOBAL)
    set(CORVELLA_ZLIB_LIBRARY /usr/x86_64-w64-mingw32/lib/libz.a CACHE FILEPATH
        "Static zlib for the Windows tree")
    set_target_properties(corvella_zlib PROPERTIES IMPORTED_LOCATION ${CORVELLA_ZLIB_LIBRARY})
    add_library(ZLIB::ZLIB ALIAS corvella_zlib)
  else()
    if(CORVELLA_TESTS)
      find_package(GTest REQUIRED)
    endif()
    find_package(ZLIB REQUIRED)
    find_package(Threads REQUIRED)
    link_libraries(Threads::Threads)
    if(CORVELLA_SANITIZE)
      add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                          -fno-sanitize-recover=undefined)
      add_link_options(-fsanitize=address,undefined)
    endif()
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options(-Wall -Wextra -Wno-unused-parameter)
  endif()
endfunction()

function(corvella_module)
  cmake_parse_arguments(M "" "NAME" "DEPS;LIBS;TEST_LIBS" ${ARGN})
  set(target corvella_${M_NAME})
  file(GLOB all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(sources "")
  set(tests "")
  foreach(f IN LISTS all)
    if(f MATCHES "_test\\.cpp$")
      list(APPEND tests ${f})
    elseif(f MATCHES "_wintest\\.cpp$")
      if(WIN32)
        list(APPEND tests ${f})
      endif()
    elseif(f MATCHES "(_bench|_fuzz)\\.cpp$")
    else()
      list(APPEND sources ${f})
    endif()
  endforeach()
  set(dep_targets "")
  foreach(d IN LISTS M_DEPS)
    list(APPEND dep_targets corvella_${d})
  endforeach()
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${dep_targets} ${M_LIBS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${dep_targets} ${M_LIBS})
  endif()
  set_property(GLOBAL APPEND PROPERTY CORVELLA_MODULES ${target})
  if(CORVELLA_TESTS AND tests)
    set(exe ${M_NAME}_tests)
    add_executable(${exe} ${tests})
    target_link_libraries(${exe} PRIVATE ${target} ${M_TEST_LIBS}
      $<TARGET_NAME_IF_EXISTS:corvella_testsupport> GTest::gmock GTest::gtest_main)
    target_compile_definitions(${exe} PRIVATE
      CORVELLA_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/testdata")
    if(WIN32)
      add_test(NAME ${exe} COMMAND ${exe} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    else()
      gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    endif()
  endif()
endfunction()
