# The Windows program with everything it loads beside it, the NSIS installer
# and the portable zip. There is no windeployqt for a Linux host, so the
# DLLs and plugins are named here:
#   velkaro.exe, velkaro-log.exe (the command-line tool, which needs only
#   MPFR's and GMP's DLLs beside it), Qt6Core/Gui/Widgets.dll, GMP's and MPFR's DLLs (LGPL: the
#   user can replace them), the MinGW runtime DLLs that Qt's DLLs
#   link, platforms/qwindows.dll, styles/qwindowsvistastyle.dll (Windows' own
#   look), the licence of the font the program brings (compiled into the
#   .exe: Windows has no Liberation Sans), and licenses/: the notices and
#   licence texts of everything else it ships (scripts/windows-notices).
# Targets: velkaro_windows_bundle stages it all in <build>/velkaro/;
# velkaro_windows_source builds velkaro-<version>-windows-sources.tar.xz, the
# source of the libraries (packaging/windows/make-source-bundle);
# velkaro_windows_installer builds velkaro-<version>-setup.exe and
# velkaro-<version>-windows-x64.zip, and SHA256SUMS of the three, in the
# build folder.

install(TARGETS velkaro velkaro-log RUNTIME DESTINATION .)
install(FILES $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets> DESTINATION .)
install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION platforms)
set(dll_hints)
foreach(prefix IN LISTS VELKARO_WINDOWS_PREFIX)
  list(APPEND dll_hints "${prefix}/bin")
endforeach()
foreach(dll libgmp-10 libmpfr-6)
  find_file(VELKARO_${dll}_DLL ${dll}.dll HINTS ${dll_hints} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  install(FILES ${VELKARO_${dll}_DLL} DESTINATION .)
endforeach()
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

# The licence notices, from the sources the libraries were built from: they
# are beside the dependency prefixes (scripts/build-windows-deps).
list(GET VELKARO_WINDOWS_PREFIX 0 first_prefix)
get_filename_component(deps_dir "${first_prefix}" DIRECTORY)
set(VELKARO_WINDOWS_DEPS_SOURCES "${deps_dir}/sources" CACHE PATH
    "Debian source packages the Windows libraries were built from")
set(VELKARO_SOURCE_BUNDLE_NAME velkaro-${PROJECT_VERSION}-windows-sources.tar.xz)
set(VELKARO_SOURCE_BUNDLE ${CMAKE_BINARY_DIR}/${VELKARO_SOURCE_BUNDLE_NAME})
find_package(Python3 REQUIRED COMPONENTS Interpreter)
# The Debian versions of the compiler's runtime the notices name.
foreach(package gcc-mingw-w64-base mingw-w64-common)
  execute_process(COMMAND dpkg-query -W -f=\${Version} ${package} OUTPUT_VARIABLE version_of_${package})
  if(NOT version_of_${package})
    message(FATAL_ERROR "dpkg-query knows no version of ${package}")
  endif()
endforeach()
set(gcc_version ${version_of_gcc-mingw-w64-base})
set(mingw_version ${version_of_mingw-w64-common})
find_file(VELKARO_GCC_COPYRIGHT copyright PATHS /usr/share/doc/gcc-mingw-w64-base
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_file(VELKARO_MINGW_COPYRIGHT copyright PATHS /usr/share/doc/mingw-w64-common
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(notices ${CMAKE_BINARY_DIR}/licenses)
add_custom_command(
  OUTPUT ${notices}/NOTICE.txt
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${notices}
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/windows-notices --output ${notices}
          --sources ${VELKARO_WINDOWS_DEPS_SOURCES} --pins ${PROJECT_SOURCE_DIR}/scripts/windows-deps.pins
          --program-version ${PROJECT_VERSION} --program-copyright ${PROJECT_SOURCE_DIR}/docs/copyright
          --bundle ${VELKARO_SOURCE_BUNDLE_NAME} --gcc-copyright ${VELKARO_GCC_COPYRIGHT}
          --mingw-copyright ${VELKARO_MINGW_COPYRIGHT} --gcc-version "${gcc_version}"
          --mingw-version "${mingw_version}"
  DEPENDS ${PROJECT_SOURCE_DIR}/scripts/windows-notices ${PROJECT_SOURCE_DIR}/scripts/windows-deps.pins
          ${PROJECT_SOURCE_DIR}/docs/copyright
  COMMENT "Writing the licence notices in ${notices}"
  VERBATIM)
add_custom_target(velkaro_windows_notices DEPENDS ${notices}/NOTICE.txt)
install(DIRECTORY ${notices}/ DESTINATION licenses)

set(VELKARO_WINDOWS_STAGE ${CMAKE_BINARY_DIR}/velkaro)
add_custom_target(velkaro_windows_bundle
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${VELKARO_WINDOWS_STAGE}
  COMMAND ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR} --prefix ${VELKARO_WINDOWS_STAGE} --strip
  # The copied DLLs carry their symbol tables (the C++ runtime alone 23 MB).
  COMMAND ${CMAKE_COMMAND} -E chdir ${VELKARO_WINDOWS_STAGE} ${CMAKE_STRIP} --strip-unneeded Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll libgmp-10.dll libmpfr-6.dll libstdc++-6.dll
          libgcc_s_seh-1.dll libwinpthread-1.dll platforms/qwindows.dll styles/qwindowsvistastyle.dll
  DEPENDS velkaro velkaro-log velkaro_windows_notices
  COMMENT "Staging velkaro.exe with its DLLs and plugins in ${VELKARO_WINDOWS_STAGE}"
  VERBATIM)

add_custom_command(
  OUTPUT ${VELKARO_SOURCE_BUNDLE}
  COMMAND ${PROJECT_SOURCE_DIR}/packaging/windows/make-source-bundle ${PROJECT_VERSION} ${VELKARO_SOURCE_BUNDLE}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/windows/make-source-bundle ${PROJECT_SOURCE_DIR}/scripts/build-windows-deps
          ${PROJECT_SOURCE_DIR}/scripts/windows-deps.pins ${PROJECT_SOURCE_DIR}/scripts/windows-notices
          ${PROJECT_SOURCE_DIR}/cmake/toolchains/mingw-w64-x86_64.cmake
  COMMENT "Building ${VELKARO_SOURCE_BUNDLE}"
  VERBATIM)
add_custom_target(velkaro_windows_source DEPENDS ${VELKARO_SOURCE_BUNDLE})

find_program(MAKENSIS makensis)
set(VELKARO_SETUP ${CMAKE_BINARY_DIR}/velkaro-${PROJECT_VERSION}-setup.exe)
set(VELKARO_ZIP ${CMAKE_BINARY_DIR}/velkaro-${PROJECT_VERSION}-windows-x64.zip)
get_filename_component(setup_name ${VELKARO_SETUP} NAME)
get_filename_component(zip_name ${VELKARO_ZIP} NAME)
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
  # Published beside the three files: sha256sum -c SHA256SUMS checks them.
  COMMAND sh -c "sha256sum -- \"$@\" >SHA256SUMS.partial && mv SHA256SUMS.partial SHA256SUMS" sh
          ${setup_name} ${zip_name} ${VELKARO_SOURCE_BUNDLE_NAME}
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Building ${VELKARO_SETUP}, ${VELKARO_ZIP} and SHA256SUMS"
  VERBATIM)
add_dependencies(velkaro_windows_installer velkaro_windows_bundle velkaro_windows_source)
