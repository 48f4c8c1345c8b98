# Third-party code: unpacked Debian source trees in DEPS_DIR (scripts/setup.sh puts them
# there), zlib from the mingw package, GoogleTest from the googletest package's sources.
set(DEPS_DIR "${CMAKE_SOURCE_DIR}/build-deps" CACHE PATH "Unpacked source trees of the dependencies")

function(find_source_tree var glob hint_file)
  if(NOT ${var})
    file(GLOB candidates LIST_DIRECTORIES true "${DEPS_DIR}/${glob}")
    list(SORT candidates)
    list(REVERSE candidates)
    foreach(candidate IN LISTS candidates)
      if(EXISTS "${candidate}/${hint_file}")
        set(${var} "${candidate}" CACHE PATH "" FORCE)
        break()
      endif()
    endforeach()
  endif()
  if(NOT ${var} OR NOT EXISTS "${${var}}/${hint_file}")
    message(FATAL_ERROR "${var} not found: run scripts/setup.sh or pass -D${var}=...")
  endif()
endfunction()

find_source_tree(PUGIXML_SOURCE_DIR "pugixml-*" "src/pugixml.cpp")
find_source_tree(MINIZIP_SOURCE_DIR "minizip-*" "unzip.c")
set(GTEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH "GoogleTest sources")

set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)

# Wide mode: names and values come out as UTF-16, the framework's string type.
add_library(pugixml STATIC "${PUGIXML_SOURCE_DIR}/src/pugixml.cpp")
target_include_directories(pugixml SYSTEM PUBLIC "${PUGIXML_SOURCE_DIR}/src")
target_compile_definitions(pugixml PUBLIC PUGIXML_WCHAR_MODE)

add_library(minizip_unzip STATIC "${MINIZIP_SOURCE_DIR}/unzip.c" "${MINIZIP_SOURCE_DIR}/ioapi.c")
target_include_directories(minizip_unzip SYSTEM PUBLIC "${MINIZIP_SOURCE_DIR}")
target_compile_definitions(minizip_unzip PUBLIC NOCRYPT NOUNCRYPT)
target_link_libraries(minizip_unzip PUBLIC ZLIB::ZLIB)

if(TAV_BUILD_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory("${GTEST_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/_googletest" EXCLUDE_FROM_ALL)
endif()
