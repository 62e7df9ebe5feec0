# The Windows program: its resources (version, icon, manifest), and what `cmake --install` puts
# in a folder of its own: the executable, the Qt and compiler runtime DLLs it needs and nothing
# else, Qt's platform and style plugins and its Japanese translation. From that folder come the
# portable zip (with a yurane.ini beside the executable) and the per-user NSIS installer.
set_target_properties(yurane PROPERTIES WIN32_EXECUTABLE ON)

# The icon at the sizes Windows shows, 16 to 256 pixels, in one .ico.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(ICOTOOL icotool REQUIRED)
set(icon_svg ${PROJECT_SOURCE_DIR}/resources/yurane.svg)
set(YURANE_ICO ${CMAKE_CURRENT_BINARY_DIR}/yurane.ico)
set(ico_pictures)
foreach(side 16 20 24 32 40 48 64 256)
  set(png ${CMAKE_CURRENT_BINARY_DIR}/ico/${side}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/ico
    COMMAND ${RSVG_CONVERT} -w ${side} -h ${side} -o ${png} ${icon_svg}
    DEPENDS ${icon_svg} VERBATIM)
  list(APPEND ico_pictures ${png})
endforeach()
# 256 pixels stays PNG-compressed inside the .ico, as Windows expects.
list(POP_BACK ico_pictures ico_large)
add_custom_command(OUTPUT ${YURANE_ICO}
  COMMAND ${ICOTOOL} -c -o ${YURANE_ICO} ${ico_pictures} -r ${ico_large}
  DEPENDS ${ico_pictures} ${ico_large} VERBATIM)
add_custom_target(yurane_ico DEPENDS ${YURANE_ICO})
add_dependencies(yurane yurane_ico)

# Version resource from project(); MSVC embeds the manifest itself, the others through the .rc.
math(EXPR version_minor "${PROJECT_VERSION_MINOR}")
set(YURANE_RC_VERSION "${PROJECT_VERSION_MAJOR},${version_minor},0,0")
set(manifest ${PROJECT_SOURCE_DIR}/packaging/windows/yurane.manifest)
if(MSVC)
  set(YURANE_RC_MANIFEST "")
  target_sources(yurane PRIVATE ${manifest})
else()
  set(YURANE_RC_MANIFEST "CREATEPROCESS_MANIFEST_RESOURCE_ID RT_MANIFEST \"${manifest}\"")
endif()
configure_file(packaging/windows/yurane.rc.in yurane.rc @ONLY)
target_sources(yurane PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/yurane.rc)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/yurane.rc PROPERTIES
  OBJECT_DEPENDS "${YURANE_ICO};${manifest}")

# The installed folder. The runtime DLLs are found from the executable's and the plugins'
# imports, in Qt's folder and the compiler's (cmake/RuntimeDlls.cmake).
get_target_property(qt_core_dll Qt6::Core IMPORTED_LOCATION_RELEASE)
get_filename_component(qt_bin ${qt_core_dll} DIRECTORY)
get_filename_component(qt_prefix ${qt_bin} DIRECTORY)
set(qt_plugins platforms/qwindows.dll styles/qwindowsvistastyle.dll)
get_filename_component(compiler_runtime ${CMAKE_CXX_COMPILER} DIRECTORY)
if(CMAKE_CROSSCOMPILING)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
    OUTPUT_VARIABLE libstdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(compiler_runtime ${libstdcxx} DIRECTORY)
  set(runtime_dirs ${qt_bin} ${compiler_runtime} /usr/${mingw_triple}/lib)
else()
  set(runtime_dirs ${qt_bin} ${compiler_runtime})
endif()
find_program(MINGW_OBJDUMP NAMES ${CMAKE_OBJDUMP} objdump)

install(TARGETS yurane RUNTIME DESTINATION .)
set(qt_plugin_files)
foreach(plugin IN LISTS qt_plugins)
  get_filename_component(plugin_dir ${plugin} DIRECTORY)
  install(FILES ${qt_prefix}/plugins/${plugin} DESTINATION ${plugin_dir})
  list(APPEND qt_plugin_files ${qt_prefix}/plugins/${plugin})
endforeach()
install(FILES packaging/windows/qt.conf DESTINATION .)
find_file(QT_JA_TRANSLATION qtbase_ja.qm
  PATHS ${qt_prefix}/translations /usr/share/qt6/translations NO_CMAKE_FIND_ROOT_PATH REQUIRED)
install(FILES ${QT_JA_TRANSLATION} DESTINATION translations)
install(FILES LICENSE DESTINATION .)
install(CODE "
  include([[${PROJECT_SOURCE_DIR}/cmake/RuntimeDlls.cmake]])
  set(CMAKE_STRIP [[${CMAKE_STRIP}]])
  yurane_install_runtime_dlls(OBJDUMP [[${MINGW_OBJDUMP}]] DESTINATION \${CMAKE_INSTALL_PREFIX}
    FILES [[$<TARGET_FILE:yurane>]] ${qt_plugin_files} DIRS ${runtime_dirs})
")
# A yurane.ini beside the executable makes the copy portable: only the zip has it.
install(FILES packaging/windows/yurane.ini DESTINATION . COMPONENT portable EXCLUDE_FROM_ALL)

# The two packages, from installs into build-win/stage.
set(stage ${CMAKE_CURRENT_BINARY_DIR}/stage)
set(YURANE_ZIP ${CMAKE_CURRENT_BINARY_DIR}/yurane-${PROJECT_VERSION}-win64.zip)
set(YURANE_SETUP ${CMAKE_CURRENT_BINARY_DIR}/yurane-${PROJECT_VERSION}-setup.exe)
add_custom_command(OUTPUT ${YURANE_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}/zip ${YURANE_ZIP}
  COMMAND ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR} --prefix ${stage}/zip/yurane --strip
  COMMAND ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR} --prefix ${stage}/zip/yurane
          --component portable
  COMMAND ${CMAKE_COMMAND} -E chdir ${stage}/zip ${CMAKE_COMMAND} -E tar cf ${YURANE_ZIP}
          --format=zip yurane
  DEPENDS yurane yurane_ico ${PROJECT_SOURCE_DIR}/packaging/windows/yurane.ini
          ${PROJECT_SOURCE_DIR}/cmake/RuntimeDlls.cmake VERBATIM)
find_program(MAKENSIS makensis)
if(MAKENSIS)
  add_custom_command(OUTPUT ${YURANE_SETUP}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}/setup
    COMMAND ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR} --prefix ${stage}/setup/yurane --strip
    COMMAND ${CMAKE_COMMAND} -DSTAGE=${stage}/setup/yurane -DOUT=${stage}/setup/files.nsh
            -P ${PROJECT_SOURCE_DIR}/cmake/NsisFileList.cmake
    COMMAND ${MAKENSIS} -V2 -INPUTCHARSET UTF8 -DVERSION=${PROJECT_VERSION}
            -DSTAGE=${stage}/setup/yurane -DFILES=${stage}/setup/files.nsh -DICON=${YURANE_ICO}
            -DOUTFILE=${YURANE_SETUP} ${PROJECT_SOURCE_DIR}/packaging/windows/yurane.nsi
    DEPENDS yurane yurane_ico ${PROJECT_SOURCE_DIR}/packaging/windows/yurane.nsi
            ${PROJECT_SOURCE_DIR}/cmake/NsisFileList.cmake ${PROJECT_SOURCE_DIR}/cmake/RuntimeDlls.cmake
            VERBATIM)
  add_custom_target(windows_packages ALL DEPENDS ${YURANE_ZIP} ${YURANE_SETUP})
else()
  add_custom_target(windows_packages ALL DEPENDS ${YURANE_ZIP})
endif()
