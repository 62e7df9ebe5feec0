# What `cmake --install` puts in place, and the Debian package CPack builds from it.
include(GNUInstallDirs)

set(YURANE_APP_ID "org.example.yurane" CACHE STRING "AppStream component id (reverse DNS)")
set(YURANE_HOMEPAGE "https://yurane.example.org" CACHE STRING
    "Home page; the AppStream screenshot is screenshot.png there")

find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(GZIP gzip REQUIRED)

install(TARGETS yurane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Without the compilers' notes, as Debian ships its programs.
install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/yurane\" COMMAND_ERROR_IS_FATAL ANY)")
install(FILES packaging/yurane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(packaging/yurane.metainfo.xml.in yurane.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/yurane.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon: the SVG itself, and PNG renderings of it for the sizes desktops ask for.
set(icon_svg ${PROJECT_SOURCE_DIR}/resources/yurane.svg)
install(FILES ${icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
set(rendered)
foreach(size 16 24 32 48 64 128 256)
  set(png ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}/yurane.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory icons/${size}x${size}
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${icon_svg}
    DEPENDS ${icon_svg} VERBATIM)
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  list(APPEND rendered ${png})
endforeach()

# Debian wants the manual page and the change log compressed, without a time stamp.
set(gzipped)
foreach(file yurane.1 changelog)
  set(gz ${CMAKE_CURRENT_BINARY_DIR}/${file}.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND ${GZIP} -9nc ${PROJECT_SOURCE_DIR}/packaging/${file} > ${gz}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/${file})
  list(APPEND gzipped ${gz})
endforeach()
add_custom_target(yurane_data ALL DEPENDS ${rendered} ${gzipped})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/yurane.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES LICENSE ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME yurane)
set(CPACK_PACKAGE_VENDOR "The ゆらね developers")
set(CPACK_PACKAGE_CONTACT "The ゆらね developers <yurane@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "search and replace in the text on the clipboard")
set(CPACK_PACKAGE_DESCRIPTION "A tiny floating icon on the desktop that rewrites the text on
the clipboard: every occurrence of a search string is replaced, the count is
reported, and the old text is kept for one level of undo. Its user interface is
Japanese.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${YURANE_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beside the libraries dpkg-shlibdeps finds: Qt's X11 platform plugin, without which the program
# cannot open a window, and a Japanese font, without which every caption is a row of empty boxes.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qt6-qpa-plugins, fonts-noto-cjk | fonts-ipafont-gothic | fonts-vlgothic | fonts-takao-gothic")
# Qt's own texts (the text boxes' context menus, standard buttons) in Japanese.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
include(CPack)
