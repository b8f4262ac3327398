# libqrencode built from its upstream tarball, for a build with no installed
# copy to link: Debian ships no mingw build of it. ZENVEL_QRENCODE_SOURCE is
# the folder holding the tarball and its Debian .dsc, which
# scripts/fetch-qrencode-source fills. Gives qrencode::qrencode, the target
# a native build makes from pkg-config (src/zv_core).
file(GLOB qrencode_tarball "${ZENVEL_QRENCODE_SOURCE}/qrencode_*.orig.tar.*")
list(LENGTH qrencode_tarball qrencode_tarballs)
if(NOT qrencode_tarballs EQUAL 1)
  message(FATAL_ERROR "Expected one qrencode_*.orig.tar.* in ${ZENVEL_QRENCODE_SOURCE}, "
                      "found ${qrencode_tarballs}: run scripts/install-deps")
endif()

# Debian names an upstream tarball by the upstream version, which the
# library reports through its API.
get_filename_component(qrencode_tarball_name "${qrencode_tarball}" NAME)
if(NOT qrencode_tarball_name MATCHES "^qrencode_(([0-9]+)\\.([0-9]+)\\.([0-9]+))\\.orig\\.tar\\.")
  message(FATAL_ERROR "No version in the name ${qrencode_tarball_name}")
endif()
set(qrencode_version "${CMAKE_MATCH_1}")
set(qrencode_version_parts
    MAJOR_VERSION=${CMAKE_MATCH_2} MINOR_VERSION=${CMAKE_MATCH_3} MICRO_VERSION=${CMAKE_MATCH_4})

set(qrencode_dir "${CMAKE_BINARY_DIR}/qrencode-${qrencode_version}")
if(NOT EXISTS "${qrencode_dir}/qrencode.h")
  file(ARCHIVE_EXTRACT INPUT "${qrencode_tarball}" DESTINATION "${CMAKE_BINARY_DIR}")
endif()
# Users of the library see its one public header, not its internal ones.
configure_file("${qrencode_dir}/qrencode.h" "${CMAKE_BINARY_DIR}/qrencode-include/qrencode.h" COPYONLY)

# The library proper: the command-line tool and the PNG writer stay out.
enable_language(C)
find_package(Threads REQUIRED)
set(qrencode_units bitstream mask mmask mqrspec qrencode qrinput qrspec rsecc split)
list(TRANSFORM qrencode_units PREPEND "${qrencode_dir}/")
list(TRANSFORM qrencode_units APPEND ".c")
add_library(qrencode STATIC ${qrencode_units})
# Its files were written to be compiled one by one, not in batches.
set_target_properties(qrencode PROPERTIES UNITY_BUILD OFF)
# What its configure script would find on this target: strdup, and threads
# to guard the error-correction tables it fills on first use.
target_compile_definitions(qrencode PRIVATE
  ${qrencode_version_parts} VERSION="${qrencode_version}" STATIC_IN_RELEASE=static
  HAVE_STRDUP=1 HAVE_LIBPTHREAD=1)
target_include_directories(qrencode
  PRIVATE "${qrencode_dir}" INTERFACE "${CMAKE_BINARY_DIR}/qrencode-include")
target_link_libraries(qrencode PRIVATE Threads::Threads)
add_library(qrencode::qrencode ALIAS qrencode)
