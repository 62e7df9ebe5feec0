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
