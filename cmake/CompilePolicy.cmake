# The compile policy every target links: warnings, -Werror in CI, the sanitizers, and no
# silent conversions between QString and 8-bit strings.
option(YURANE_WERROR "Treat warnings as errors" OFF)
option(YURANE_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

add_library(yurane_policy INTERFACE)
target_compile_features(yurane_policy INTERFACE cxx_std_20)
target_compile_options(yurane_policy INTERFACE -Wall -Wextra -Wpedantic
  $<$<BOOL:${YURANE_WERROR}>:-Werror>)
target_compile_definitions(yurane_policy INTERFACE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII)
if(YURANE_SANITIZE)
  target_compile_options(yurane_policy INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(yurane_policy INTERFACE -fsanitize=address,undefined)
endif()

# Optimised builds for Linux are hardened as Debian builds its packages (dpkg-buildflags with
# every hardening feature): fortified library calls, the stack protector, full RELRO and
# immediate binding. Not with the sanitizers, which intercept the same calls.
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND DPKG_BUILDFLAGS AND NOT YURANE_SANITIZE AND NOT YURANE_FUZZ)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                            ${DPKG_BUILDFLAGS} --get ${kind}
                    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    # The build type chooses debugging information and optimisation, and the paths stay as
    # they are.
    list(FILTER flags EXCLUDE REGEX "^(-g|-O[0-9s]?|-ffile-prefix-map=.*)$")
    set(hardening_${kind} ${flags})
  endforeach()
  set(optimised $<CONFIG:Release,RelWithDebInfo,MinSizeRel>)
  target_compile_options(yurane_policy INTERFACE
    "$<${optimised}:${hardening_CPPFLAGS};${hardening_CXXFLAGS}>")
  target_link_options(yurane_policy INTERFACE "$<${optimised}:${hardening_LDFLAGS}>")
endif()
