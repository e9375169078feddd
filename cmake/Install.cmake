# Installation: `cmake --install <build> --prefix <prefix>`.
#
#   <prefix>/lib/pellory2/pellory2           the program, with plugins/ beside it
#   <prefix>/lib/pellory2/plugins/*.so       viewer plug-ins
#   <prefix>/bin/pellory2                    link to the program
#   <prefix>/lib/pellory2/pellory-cli        link to bin/pellory-cli (the mount)
#   <prefix>/bin/pellory-cli
#   <prefix>/share/applications/pellory2.desktop
#   <prefix>/share/mime/packages/pellory2.xml
#   <prefix>/share/icons/hicolor/scalable/apps/pellory2.svg
#   <prefix>/share/icons/hicolor/<N>x<N>/apps/pellory2.png   N = 16 ... 256
#   <prefix>/share/metainfo/org.example.pellory2.metainfo.xml
#   <prefix>/share/man/man1/pellory2.1.gz, pellory-cli.1.gz
#   <prefix>/share/bash-completion/completions/pellory-cli
#   <prefix>/share/zsh/vendor-completions/_pellory-cli
#   <prefix>/share/doc/pellory2/copyright, changelog.gz
#
# The program finds its plug-ins in "plugins/" beside its own file, so it lives
# in its own folder and bin/ holds a link (the program's folder is the link's
# target). Its settings go beside it only when this user can write an
# existing Pellory2.ini there (never for root); otherwise into the user's
# config folder.
include(GNUInstallDirs)
get_filename_component(_pellory_source_dir ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

set(PELLORY_INSTALL_APPDIR ${CMAKE_INSTALL_LIBDIR}/pellory2)

if(TARGET pellory2)
  install(TARGETS pellory2 RUNTIME DESTINATION ${PELLORY_INSTALL_APPDIR})
  # Marks the copy as installed: its settings never go beside it for root.
  install(FILES ${_pellory_source_dir}/resources/pellory2.installed DESTINATION ${PELLORY_INSTALL_APPDIR})
  file(RELATIVE_PATH _pellory_link_target
       /${CMAKE_INSTALL_BINDIR} /${PELLORY_INSTALL_APPDIR}/pellory2)
  install(CODE "
    set(_bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(MAKE_DIRECTORY \"\${_bin}\")
    file(CREATE_LINK \"${_pellory_link_target}\" \"\${_bin}/pellory2\" SYMBOLIC)
    message(STATUS \"Installing: \${_bin}/pellory2 -> ${_pellory_link_target}\")
  ")
endif()

if(TARGET pellory-cli)
  install(TARGETS pellory-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The window starts the mount through the pellory-cli beside itself.
  file(RELATIVE_PATH _pellory_cli_link_target
       /${PELLORY_INSTALL_APPDIR} /${CMAKE_INSTALL_BINDIR}/pellory-cli)
  install(CODE "
    set(_app \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${PELLORY_INSTALL_APPDIR}\")
    file(MAKE_DIRECTORY \"\${_app}\")
    file(CREATE_LINK \"${_pellory_cli_link_target}\" \"\${_app}/pellory-cli\" SYMBOLIC)
    message(STATUS \"Installing: \${_app}/pellory-cli -> ${_pellory_cli_link_target}\")
  ")
endif()

if(TARGET cfgview)
  install(TARGETS cfgview LIBRARY DESTINATION ${PELLORY_INSTALL_APPDIR}/plugins)
endif()
# The folder exists even without plug-ins, so users know where to put theirs.
install(DIRECTORY DESTINATION ${PELLORY_INSTALL_APPDIR}/plugins)

# Desktop integration: the same types the Options dialog registers per user.
# The desktop entry names the program by its installed path, so it is written
# at install time, when the prefix (possibly given with --prefix) is known.
if(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}")
  set(_pellory_bin_expr "${CMAKE_INSTALL_BINDIR}")
else()
  set(_pellory_bin_expr "\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_DATADIR}")
  set(_pellory_data_expr "${CMAKE_INSTALL_DATADIR}")
else()
  set(_pellory_data_expr "\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}")
endif()
install(CODE "
  set(PELLORY_DESKTOP_EXEC \"\\\"${_pellory_bin_expr}/pellory2\\\"\")
  set(_desktop \"\$ENV{DESTDIR}${_pellory_data_expr}/applications/pellory2.desktop\")
  message(STATUS \"Installing: \${_desktop}\")
  configure_file(\"${_pellory_source_dir}/resources/pellory2.desktop.in\" \"\${_desktop}\" @ONLY)
")
install(FILES ${_pellory_source_dir}/resources/pellory2-mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME pellory2.xml)
install(FILES ${_pellory_source_dir}/resources/icons/pellory2.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# The same icon as PNG in the fixed sizes, rendered at build time.
add_executable(pellory_render_icon ${_pellory_source_dir}/packaging/icons/RenderIcon.cpp)
target_link_libraries(pellory_render_icon PRIVATE Qt6::Gui Qt6::Svg)
set(_pellory_icon_pngs)
foreach(_size 16 32 48 64 128 256)
  set(_png ${CMAKE_BINARY_DIR}/packaging/icons/${_size}x${_size}/pellory2.png)
  list(APPEND _pellory_icon_pngs ${_png})
  add_custom_command(OUTPUT ${_png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging/icons/${_size}x${_size}
    COMMAND pellory_render_icon ${_pellory_source_dir}/resources/icons/pellory2.svg ${_size} ${_png}
    DEPENDS pellory_render_icon ${_pellory_source_dir}/resources/icons/pellory2.svg
    VERBATIM)
  install(FILES ${_png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps)
endforeach()
install(FILES ${_pellory_source_dir}/resources/pellory2.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo RENAME org.example.pellory2.metainfo.xml)

# Manual pages (compressed as Debian wants them), shell completion, and the
# package's copyright and change log.
set(_pellory_gz_dir ${CMAKE_BINARY_DIR}/packaging)
set(_pellory_gz_files)
foreach(_page pellory2.1 pellory-cli.1)
  list(APPEND _pellory_gz_files ${_pellory_gz_dir}/${_page}.gz)
  add_custom_command(OUTPUT ${_pellory_gz_dir}/${_page}.gz
    COMMAND gzip -9nc ${_pellory_source_dir}/packaging/man/${_page} > ${_pellory_gz_dir}/${_page}.gz
    DEPENDS ${_pellory_source_dir}/packaging/man/${_page}
    VERBATIM)
endforeach()
string(TIMESTAMP PELLORY_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${_pellory_source_dir}/packaging/changelog.in ${_pellory_gz_dir}/changelog @ONLY)
add_custom_command(OUTPUT ${_pellory_gz_dir}/changelog.gz
  COMMAND gzip -9nc ${_pellory_gz_dir}/changelog > ${_pellory_gz_dir}/changelog.gz
  DEPENDS ${_pellory_gz_dir}/changelog
  VERBATIM)
add_custom_target(pellory_packaging_files ALL
  DEPENDS ${_pellory_gz_files} ${_pellory_gz_dir}/changelog.gz ${_pellory_icon_pngs})

install(FILES ${_pellory_gz_dir}/pellory2.1.gz ${_pellory_gz_dir}/pellory-cli.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${_pellory_source_dir}/packaging/completion/pellory-cli.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME pellory-cli)
install(FILES ${_pellory_source_dir}/packaging/completion/_pellory-cli
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(FILES ${_pellory_source_dir}/packaging/copyright ${_pellory_gz_dir}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pellory2)

# Refresh the desktop caches of the prefix, unless staging for a package.
install(CODE "
  if(\"\$ENV{DESTDIR}\" STREQUAL \"\")
    set(_share \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}\")
    find_program(_pellory_mime_tool update-mime-database)
    find_program(_pellory_desktop_tool update-desktop-database)
    if(_pellory_mime_tool)
      execute_process(COMMAND \${_pellory_mime_tool} \"\${_share}/mime\")
    endif()
    if(_pellory_desktop_tool)
      execute_process(COMMAND \${_pellory_desktop_tool} \"\${_share}/applications\")
    endif()
  endif()
")
