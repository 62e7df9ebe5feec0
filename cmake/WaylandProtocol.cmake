# A Wayland protocol's client side from its XML description, by wayland-scanner: an object
# library of the protocol's tables, whose users include <NAME-client.h>. The generated C is built
# apart, without the project's C++ rules.
find_package(PkgConfig REQUIRED)
pkg_check_modules(WAYLAND REQUIRED IMPORTED_TARGET GLOBAL wayland-client)

function(yurane_wayland_protocol target xml name)
  pkg_get_variable(WAYLAND_SCANNER wayland-scanner wayland_scanner)
  if(NOT WAYLAND_SCANNER)
    message(FATAL_ERROR "wayland-scanner is missing: run scripts/deps.sh")
  endif()
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/generated)
  file(MAKE_DIRECTORY ${generated})
  add_custom_command(
    OUTPUT ${generated}/${name}-client.h ${generated}/${name}.c
    COMMAND ${WAYLAND_SCANNER} client-header ${xml} ${generated}/${name}-client.h
    COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${generated}/${name}.c
    DEPENDS ${xml}
    VERBATIM)
  add_library(${target} OBJECT ${generated}/${name}.c ${generated}/${name}-client.h)
  target_include_directories(${target} PUBLIC ${generated})
  target_link_libraries(${target} PUBLIC PkgConfig::WAYLAND)
endfunction()
