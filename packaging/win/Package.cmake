# Stages the install tree, zips it and builds the installer from it. The
# installer's file lists are written from the staged tree, so that the
# uninstaller removes exactly what was installed.
foreach(var BUILD_DIR STAGE ZIP_NAME SETUP_NAME NSI MAKENSIS STRIP)
  if(NOT ${var})
    message(FATAL_ERROR "Package.cmake: ${var} is not set")
  endif()
endforeach()

set(tree ${STAGE}/${ZIP_NAME})
file(REMOVE_RECURSE ${STAGE})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${tree} --strip
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
# The libraries copied as files keep their debugging symbols until here.
file(GLOB_RECURSE binaries ${tree}/*.dll ${tree}/*.exe)
execute_process(COMMAND ${STRIP} --strip-unneeded ${binaries} COMMAND_ERROR_IS_FATAL ANY)

file(REMOVE ${BUILD_DIR}/${ZIP_NAME}.zip)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${BUILD_DIR}/${ZIP_NAME}.zip --format=zip
                        ${ZIP_NAME}
                WORKING_DIRECTORY ${STAGE} COMMAND_ERROR_IS_FATAL ANY)

file(GLOB_RECURSE files RELATIVE ${tree} LIST_DIRECTORIES false ${tree}/*)
file(GLOB_RECURSE dirs RELATIVE ${tree} LIST_DIRECTORIES true ${tree}/*)
list(SORT files)
set(install "")
set(uninstall "")
set(out_dir "-")
foreach(f IN LISTS files)
  get_filename_component(dir "${f}" DIRECTORY)
  if(NOT dir STREQUAL out_dir)
    string(REPLACE "/" "\\" win_dir "${dir}")
    if(dir STREQUAL "")
      string(APPEND install "SetOutPath \"$INSTDIR\"\n")
    else()
      string(APPEND install "SetOutPath \"$INSTDIR\\${win_dir}\"\n")
    endif()
    set(out_dir "${dir}")
  endif()
  string(REPLACE "/" "\\" win_f "${f}")
  string(APPEND install "File \"${tree}/${f}\"\n")
  string(APPEND uninstall "Delete \"$INSTDIR\\${win_f}\"\n")
endforeach()
# Folders deepest first; each is empty by then.
list(REMOVE_ITEM dirs ${files})
list(SORT dirs ORDER DESCENDING)
foreach(d IN LISTS dirs)
  string(REPLACE "/" "\\" win_d "${d}")
  string(APPEND uninstall "RMDir \"$INSTDIR\\${win_d}\"\n")
endforeach()
get_filename_component(nsi_dir ${NSI} DIRECTORY)
file(WRITE ${nsi_dir}/install-files.nsh "${install}")
file(WRITE ${nsi_dir}/uninstall-files.nsh "${uninstall}")

file(REMOVE ${BUILD_DIR}/${SETUP_NAME})
execute_process(COMMAND ${MAKENSIS} -V2 -NOCD -DOUTFILE=${BUILD_DIR}/${SETUP_NAME} ${NSI}
                WORKING_DIRECTORY ${nsi_dir} COMMAND_ERROR_IS_FATAL ANY)
