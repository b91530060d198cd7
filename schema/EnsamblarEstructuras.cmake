# Joins the structure files ESTRUCTURAS (a ;-list) into SALIDA with CR LF line
# ends and an empty line between files, so that no table's block runs into the
# next file's; copies the files DATOS beside it.
set(texto "")
foreach(archivo IN LISTS ESTRUCTURAS)
  file(READ ${archivo} contenido)
  string(REPLACE "\r\n" "\n" contenido "${contenido}")
  string(STRIP "${contenido}" contenido)
  string(APPEND texto "${contenido}\n\n")
endforeach()
string(REPLACE "\n" "\r\n" texto "${texto}")
get_filename_component(carpeta ${SALIDA} DIRECTORY)
file(MAKE_DIRECTORY ${carpeta})
file(WRITE ${SALIDA} "${texto}")
foreach(archivo IN LISTS DATOS)
  file(COPY ${archivo} DESTINATION ${carpeta})
endforeach()
