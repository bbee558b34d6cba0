# The fonts the localised texts are drawn with: free fonts from the distribution's packages
# (scripts/install-deps installs them), copied into the assets under the names game/host/script_fonts.h
# uses. A font that is missing is reported and left out; labels then fall back to the next font in their
# list rather than failing the build.

set(TUMBO_FONT_DIR ${TUMBO_ASSET_DIR}/Fonts/FontsMedium)

# name in the assets | file to look for | folders it is installed in | package that ships it
set(TUMBO_SCRIPT_FONTS
    "Default.ttf|DejaVuSans.ttf|/usr/share/fonts/truetype/dejavu|fonts-dejavu-core"
    "Script_CJK.ttc|wqy-microhei.ttc|/usr/share/fonts/truetype/wqy|fonts-wqy-microhei"
    "Script_Arabic.ttf|KacstOne.ttf|/usr/share/fonts/truetype/kacst-one|fonts-kacst-one"
    "Script_Devanagari.ttf|Lohit-Devanagari.ttf|/usr/share/fonts/truetype/lohit-devanagari|fonts-lohit-deva")

set(_tumbo_font_outputs)
foreach(entry IN LISTS TUMBO_SCRIPT_FONTS)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 asset_name)
  list(GET parts 1 file_name)
  list(GET parts 2 folder)
  list(GET parts 3 package)
  string(MAKE_C_IDENTIFIER "TUMBO_FONT_${file_name}" var)
  find_file(${var} NAMES ${file_name} HINTS ${folder} PATHS /usr/share/fonts /usr/local/share/fonts
            PATH_SUFFIXES truetype opentype NO_DEFAULT_PATH)
  if(NOT ${var})
    message(WARNING "Font ${file_name} not found (Debian package ${package}); ${asset_name} is left out")
    continue()
  endif()
  add_custom_command(
    OUTPUT ${TUMBO_FONT_DIR}/${asset_name}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TUMBO_FONT_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${${var}} ${TUMBO_FONT_DIR}/${asset_name}
    DEPENDS ${${var}}
    COMMENT "Copying font ${file_name} as ${asset_name}")
  list(APPEND _tumbo_font_outputs ${TUMBO_FONT_DIR}/${asset_name})
endforeach()

add_custom_target(fonts ALL DEPENDS ${_tumbo_font_outputs})
if(TARGET assets)
  add_dependencies(assets fonts)
endif()
