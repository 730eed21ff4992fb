# pugixml and libpng for the Android build (the desktop takes Debian's). Fetched once by CMake from
# the projects' release archives and checked against these SHA-256 sums: a changed archive stops
# the build. To move to a new release, change the version, the address and the sum together, taking
# the sum from the project's release page. Built from their sources directly, with the settings the
# engine needs (no tools, no tests, no NEON code paths to keep the list of sources fixed).
include(FetchContent)
if(POLICY CMP0135)
  cmake_policy(SET CMP0135 NEW)  # extracted files carry the time of extraction
endif()

set(GAME_PUGIXML_VERSION 1.14)
FetchContent_Declare(game_pugixml_src
  URL https://github.com/zeux/pugixml/releases/download/v${GAME_PUGIXML_VERSION}/pugixml-${GAME_PUGIXML_VERSION}.tar.gz
  URL_HASH SHA256=2f10e276870c64b1db6809050a75e11a897a8d7456c4be5c6b2e35a11168a015)

set(GAME_LIBPNG_VERSION 1.6.43)
FetchContent_Declare(game_libpng_src
  URL https://downloads.sourceforge.net/project/libpng/libpng16/${GAME_LIBPNG_VERSION}/libpng-${GAME_LIBPNG_VERSION}.tar.xz
  URL_HASH SHA256=6a5ca0652392a2d7c9db2ae5b40210843c0bbc081cbd410825ab00cc59f14a6c)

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
