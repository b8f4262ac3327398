# What find_package gives a native build, made for the cross build: Boost
# and nlohmann/json as header folders linked into a private include folder,
# and libqrencode and GoogleTest built from source with the cross compiler.
set(cross_include "${CMAKE_BINARY_DIR}/cross-include")
file(MAKE_DIRECTORY "${cross_include}")
foreach(folder IN LISTS ZENVEL_CROSS_HEADERS)
  get_filename_component(name "${folder}" NAME)
  file(CREATE_LINK "${folder}" "${cross_include}/${name}" SYMBOLIC)
endforeach()

foreach(target IN ITEMS Boost::headers nlohmann_json::nlohmann_json)
  add_library(${target} INTERFACE IMPORTED)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${cross_include}")
endforeach()

include("${CMAKE_CURRENT_LIST_DIR}/qrencode_source.cmake")

if(ZENVEL_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  # Provides GTest::gtest, GTest::gmock and GTest::gtest_main.
  add_subdirectory("${ZENVEL_CROSS_GTEST_SOURCE}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
endif()
