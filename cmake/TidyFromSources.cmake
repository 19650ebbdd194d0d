# HTML Tidy for a cross build: Debian has no mingw-w64 build of the library, but its source,
# which scripts/install-deps unpacks into /usr/src/tidy-html5 (`apt-get source tidy-html5`).
# The static library is built from it with the same toolchain and used as the target
# velmora_tidy, as pkg-config's tidy is on Linux.
include(ExternalProject)

set(VELMORA_TIDY_SOURCE /usr/src/tidy-html5 CACHE PATH "HTML Tidy sources")
set(tidy_prefix "${CMAKE_BINARY_DIR}/tidy")
set(tidy_library "${tidy_prefix}/lib/libtidys.a")
ExternalProject_Add(tidy_from_sources
  SOURCE_DIR "${VELMORA_TIDY_SOURCE}"
  BINARY_DIR "${tidy_prefix}/build"
  INSTALL_DIR "${tidy_prefix}"
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
             -DCMAKE_BUILD_TYPE=Release
             -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR>
             -DLIB_INSTALL_DIR=lib
             # The headers where Debian's package puts them: <tidy/tidy.h>.
             -DINCLUDE_INSTALL_DIR=include/tidy
             -DCMAKE_C_FLAGS=-w
             -DBUILD_SHARED_LIB=OFF
             -DSUPPORT_CONSOLE_APP=OFF
             -DSUPPORT_LOCALIZATIONS=OFF
             -DCMAKE_POLICY_DEFAULT_CMP0091=NEW
  BUILD_BYPRODUCTS "${tidy_library}"
  UPDATE_COMMAND "" PATCH_COMMAND "")

# The include folder must exist when the target is defined, before the library is built.
file(MAKE_DIRECTORY "${tidy_prefix}/include/tidy")
add_library(velmora_tidy STATIC IMPORTED GLOBAL)
set_target_properties(velmora_tidy PROPERTIES
  IMPORTED_LOCATION "${tidy_library}"
  INTERFACE_INCLUDE_DIRECTORIES "${tidy_prefix}/include"
  # Linked in, not imported from a DLL.
  INTERFACE_COMPILE_DEFINITIONS TIDY_STATIC)
add_dependencies(velmora_tidy tidy_from_sources)
