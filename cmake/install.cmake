# Installing the game the way Linux desktops expect it: the program in bin/, its data in share/tumbo,
# a desktop entry, icons in the hicolor theme and AppStream metadata. The program finds its data
# relative to itself, so the tree works wherever it is copied (DESTDIR, another prefix).
#
#   cmake --install build [--prefix /usr]          or   make install [PREFIX=/usr] [DESTDIR=/tmp/pkg]

include(GNUInstallDirs)
set(TUMBO_APP_ID com.quellary.Tumbo)
set(TUMBO_INSTALL_DATA ${CMAKE_INSTALL_DATADIR}/tumbo)

# The data folder as seen from the program's folder, the same for every prefix.
file(RELATIVE_PATH TUMBO_INSTALL_DATA_FROM_BIN /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${TUMBO_INSTALL_DATA})
if(TARGET shell_lib)
  target_compile_definitions(shell_lib PRIVATE TUMBO_INSTALL_DATA_FROM_BIN="${TUMBO_INSTALL_DATA_FROM_BIN}")
endif()

if(TARGET tumbo)
  install(TARGETS tumbo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
# The generated and hand-written data exactly as the build's tests used it.
install(DIRECTORY ${TUMBO_ASSET_DIR}/ DESTINATION ${TUMBO_INSTALL_DATA} PATTERN ".stamp" EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/dist/${TUMBO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/dist/${TUMBO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 64 128 256 512)
  install(FILES ${CMAKE_SOURCE_DIR}/dist/icons/${size}/${TUMBO_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The icon drawing; `cmake --build build --target icons` redraws the checked-in PNGs.
add_executable(make_icon EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/dist/make_icon.cpp)
target_link_libraries(make_icon PRIVATE PkgConfig::CAIRO)
add_custom_target(icons COMMAND make_icon ${CMAKE_SOURCE_DIR}/dist/icons
                  COMMENT "Drawing the desktop icons into dist/icons")

# An installed tree holds what desktops look for, and the installed game starts from it headless.
if(TARGET tumbo)
  add_test(NAME install_tree COMMAND bash ${CMAKE_SOURCE_DIR}/dist/check-install ${CMAKE_BINARY_DIR})
  set_tests_properties(install_tree PROPERTIES ENVIRONMENT "LP_NUM_THREADS=1" TIMEOUT 300)
endif()
