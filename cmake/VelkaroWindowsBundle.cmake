# The Windows program with everything it loads beside it, the NSIS installer
# and the portable zip. There is no windeployqt for a Linux host, so the
# DLLs and plugins are named here:
#   velkaro.exe, Qt6Core/Gui/Widgets.dll, the MinGW runtime DLLs that Qt's DLLs
#   link, platforms/qwindows.dll, styles/qwindowsvistastyle.dll (Windows' own
#   look), and the licence of the font the program brings (compiled into the
#   .exe: Windows has no Liberation Sans).
# Targets: velkaro_windows_bundle stages it all in <build>/velkaro/;
# velkaro_windows_installer builds velkaro-<version>-setup.exe and
# velkaro-<version>-windows-x64.zip in the build folder.

install(TARGETS velkaro RUNTIME DESTINATION .)
install(FILES $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets> DESTINATION .)
install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION platforms)
install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION styles)

# Qt's DLLs link the compiler's C++ runtime and its threads library.
set(VELKARO_MINGW_RUNTIME_DLLS)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
    message(FATAL_ERROR "The compiler does not know where ${dll} is")
  endif()
  get_filename_component(path "${path}" REALPATH)
  list(APPEND VELKARO_MINGW_RUNTIME_DLLS "${path}")
endforeach()
install(FILES ${VELKARO_MINGW_RUNTIME_DLLS} DESTINATION .)
find_file(VELKARO_FONT_LICENSE copyright PATHS /usr/share/doc/fonts-liberation2
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
install(FILES ${VELKARO_FONT_LICENSE} DESTINATION . RENAME LiberationSans-License.txt)

set(VELKARO_WINDOWS_STAGE ${CMAKE_BINARY_DIR}/velkaro)
add_custom_target(velkaro_windows_bundle
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${VELKARO_WINDOWS_STAGE}
  COMMAND ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR} --prefix ${VELKARO_WINDOWS_STAGE} --strip
  # The copied DLLs carry their symbol tables (the C++ runtime alone 23 MB).
  COMMAND ${CMAKE_COMMAND} -E chdir ${VELKARO_WINDOWS_STAGE} ${CMAKE_STRIP} --strip-unneeded Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll libstdc++-6.dll
          libgcc_s_seh-1.dll libwinpthread-1.dll platforms/qwindows.dll styles/qwindowsvistastyle.dll
  DEPENDS velkaro
  COMMENT "Staging velkaro.exe with its DLLs and plugins in ${VELKARO_WINDOWS_STAGE}"
  VERBATIM)

find_program(MAKENSIS makensis)
set(VELKARO_SETUP ${CMAKE_BINARY_DIR}/velkaro-${PROJECT_VERSION}-setup.exe)
set(VELKARO_ZIP ${CMAKE_BINARY_DIR}/velkaro-${PROJECT_VERSION}-windows-x64.zip)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/velkaro.nsi.in ${CMAKE_BINARY_DIR}/velkaro.nsi @ONLY)
add_custom_target(velkaro_windows_installer
  # The installer's file lists, from what was staged.
  COMMAND ${CMAKE_COMMAND} -DSTAGE=${VELKARO_WINDOWS_STAGE} -DOUTPUT=${CMAKE_BINARY_DIR}/velkaro-files.nsh
          -P ${PROJECT_SOURCE_DIR}/packaging/windows/list-files.cmake
  COMMAND ${MAKENSIS} -V2 -NOCD ${CMAKE_BINARY_DIR}/velkaro.nsi
  # The zip's one folder is what Program Files would hold.
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/zip ${VELKARO_ZIP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/zip
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${VELKARO_WINDOWS_STAGE} ${CMAKE_BINARY_DIR}/zip/Velkaro
  COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}/zip
          ${CMAKE_COMMAND} -E tar cf ${VELKARO_ZIP} --format=zip Velkaro
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/zip
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Building ${VELKARO_SETUP} and ${VELKARO_ZIP}"
  VERBATIM)
add_dependencies(velkaro_windows_installer velkaro_windows_bundle)
