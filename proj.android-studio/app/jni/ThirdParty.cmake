# pugixml and libpng for the Android build (the desktop takes Debian's). Fetched once by CMake from
# Debian's archive, the same upstream sources the desktop build links (Debian 12's pugixml 1.13 and
# libpng 1.6.39), and checked against these SHA-256 sums, taken from the downloaded archives: a
# changed archive stops the build. To move to a new release, change the version, the address and the
# sum together. Built from their sources directly, with the settings the engine needs (no tools, no
# tests, no NEON code paths to keep the list of sources fixed).
include(FetchContent)
if(POLICY CMP0135)
  cmake_policy(SET CMP0135 NEW)  # extracted files carry the time of extraction
endif()

set(GAME_PUGIXML_VERSION 1.13)
FetchContent_Declare(game_pugixml_src
  URL https://deb.debian.org/debian/pool/main/p/pugixml/pugixml_${GAME_PUGIXML_VERSION}.orig.tar.gz
  URL_HASH SHA256=5c5ad5d7caeb791420408042a7d88c2c6180781bf218feca259fd9d840a888e1)

set(GAME_LIBPNG_VERSION 1.6.39)
FetchContent_Declare(game_libpng_src
  URL https://deb.debian.org/debian/pool/main/libp/libpng1.6/libpng1.6_${GAME_LIBPNG_VERSION}.orig.tar.gz
  URL_HASH SHA256=a00e9d2f2f664186e4202db9299397f851aea71b36a35e74910b8820e380d441)

FetchContent_GetProperties(game_pugixml_src)
if(NOT game_pugixml_src_POPULATED)
  FetchContent_Populate(game_pugixml_src)
endif()
FetchContent_GetProperties(game_libpng_src)
if(NOT game_libpng_src_POPULATED)
  FetchContent_Populate(game_libpng_src)
endif()

add_library(game_pugixml STATIC ${game_pugixml_src_SOURCE_DIR}/src/pugixml.cpp)
target_include_directories(game_pugixml SYSTEM PUBLIC ${game_pugixml_src_SOURCE_DIR}/src)

set(GAME_PNG_DIR ${game_libpng_src_SOURCE_DIR})
configure_file(${GAME_PNG_DIR}/scripts/pnglibconf.h.prebuilt ${CMAKE_CURRENT_BINARY_DIR}/png/pnglibconf.h COPYONLY)
set(GAME_PNG_SOURCES png.c pngerror.c pngget.c pngmem.c pngpread.c pngread.c pngrio.c pngrtran.c pngrutil.c
                     pngset.c pngtrans.c pngwio.c pngwrite.c pngwtran.c pngwutil.c)
list(TRANSFORM GAME_PNG_SOURCES PREPEND ${GAME_PNG_DIR}/)
add_library(game_png STATIC ${GAME_PNG_SOURCES})
target_include_directories(game_png SYSTEM PUBLIC ${GAME_PNG_DIR} ${CMAKE_CURRENT_BINARY_DIR}/png)
target_compile_definitions(game_png PRIVATE PNG_ARM_NEON_OPT=0 PNG_INTEL_SSE_OPT=0 PNG_MIPS_MSA_OPT=0
                                            PNG_POWERPC_VSX_OPT=0 PNG_LOONGARCH_LSX_OPT=0)
target_link_libraries(game_png PUBLIC z)
