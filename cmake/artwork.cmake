# Pictures are drawn from vector sources (ImageMagick's MVG text) at build time,
# so that no binary picture is kept without the source it is made from.
find_program(VELK_CONVERT NAMES convert-im6.q16 convert HINTS /usr/bin NO_DEFAULT_PATH)
if(NOT VELK_CONVERT)
  find_program(VELK_CONVERT NAMES convert REQUIRED)
endif()

# velk_draw_icon(OUT source.mvg): a 16 x 16 icon file.
function(velk_draw_icon out source)
  add_custom_command(OUTPUT ${out}
    COMMAND ${VELK_CONVERT} -background none MVG:${source} ${out}
    DEPENDS ${source} VERBATIM)
endfunction()

# velk_draw_bitmap(OUT source.mvg): a 24-bit .bmp the device loads.
function(velk_draw_bitmap out source)
  add_custom_command(OUTPUT ${out}
    COMMAND ${VELK_CONVERT} MVG:${source} -type truecolor BMP3:${out}
    DEPENDS ${source} VERBATIM)
endfunction()
