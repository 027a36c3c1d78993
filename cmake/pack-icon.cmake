# pack-icon.cmake -- packs PNG pictures, one per size, into a Windows icon with icotool:
#   cmake -DICOTOOL=... -DOUTPUT=x.ico "-DPNGS=a.png;b.png" -P pack-icon.cmake
# Pictures from 256 pixels up stay PNG inside the icon, as Windows takes them; the smaller ones
# become bitmaps, which every part of Windows shows.
set(args)
foreach(png IN LISTS PNGS)
  file(READ "${png}" head HEX LIMIT 24)
  if(NOT head MATCHES "^89504e470d0a1a0a")
    message(FATAL_ERROR "${png} is not a PNG picture")
  endif()
  string(SUBSTRING "${head}" 32 8 width)  # IHDR's width, big-endian
  math(EXPR width "0x${width}")
  if(width GREATER_EQUAL 256)
    list(APPEND args "--raw=${png}")
  else()
    list(APPEND args "${png}")
  endif()
endforeach()
execute_process(COMMAND "${ICOTOOL}" --create "--output=${OUTPUT}" ${args} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "icotool could not pack ${OUTPUT}")
endif()
