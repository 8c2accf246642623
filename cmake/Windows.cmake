# The Windows side of the build. Programs link the C++ runtime, SQLite and wxWidgets statically, so they need no
# DLL beyond those of Windows itself.
set(PARVOLIN_WINDOWS_PREFIXES "" CACHE FILEPATH "prefixes.cmake written by scripts/windows-deps")
set(PARVOLIN_HOST_BUILD "" CACHE PATH "The Linux build folder whose dictionary, manual and managed assembly are copied")
if(NOT EXISTS "${PARVOLIN_WINDOWS_PREFIXES}")
    message(FATAL_ERROR "The Windows build needs PARVOLIN_WINDOWS_PREFIXES from scripts/windows-deps; "
                        "use scripts/build --windows")
endif()
include(${PARVOLIN_WINDOWS_PREFIXES})

add_library(SQLite::SQLite3 STATIC IMPORTED)
set_target_properties(SQLite::SQLite3 PROPERTIES
    IMPORTED_LOCATION ${PARVOLIN_WINDOWS_SQLITE}/lib/libsqlite3.a
    INTERFACE_INCLUDE_DIRECTORIES ${PARVOLIN_WINDOWS_SQLITE}/include)

# wxWidgets for MSW, found through its own wx-config (never the host's GTK one on the PATH).
if(PARVOLIN_WINDOWS_WX AND EXISTS ${PARVOLIN_WINDOWS_WX}/bin/wx-config)
    set(wxWidgets_CONFIG_EXECUTABLE ${PARVOLIN_WINDOWS_WX}/bin/wx-config CACHE FILEPATH "wx-config of the MSW build")
    # Its headers are searched in its prefix, which the toolchain's root path would otherwise hide.
    list(APPEND CMAKE_FIND_ROOT_PATH ${PARVOLIN_WINDOWS_WX})
endif()

# Windows 7 and later; narrow (ANSI) functions take UTF-8 through the programs' manifest.
add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601 NOMINMAX WIN32_LEAN_AND_MEAN)
add_link_options(-static -static-libgcc -static-libstdc++)

# Every program and the component's DLL land in the top of the build folder, beside the files copied from the
# Linux build, as they are installed.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})

# The manifest that declares UTF-8 as the active code page, the icon and the version, as resources of every
# program. The version is the project's, in the four numbers a version resource holds.
set(PARVOLIN_WINDOWS_RESOURCE ${PROJECT_SOURCE_DIR}/cmake/windows/Parvolin.rc)
set(version_numbers)
foreach(part MAJOR MINOR PATCH TWEAK)
    if("${PROJECT_VERSION_${part}}" STREQUAL "")
        list(APPEND version_numbers 0)
    else()
        list(APPEND version_numbers ${PROJECT_VERSION_${part}})
    endif()
endforeach()
list(JOIN version_numbers "," PARVOLIN_VERSION_NUMBERS)
configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/ParvolinVersion.h.in
               ${PROJECT_BINARY_DIR}/windows-resources/ParvolinVersion.h @ONLY)
string(APPEND CMAKE_RC_FLAGS " -I${PROJECT_BINARY_DIR}/windows-resources")

# Platform-independent files from the Linux build: the dictionary and the manual lie beside the programs.
function(parvolin_copy_from_host_build target)
    foreach(file data/edid.db desktop/Parvolin.pdf dotnet/ParvolinRuntime.Net.dll)
        if(EXISTS ${PARVOLIN_HOST_BUILD}/${file})
            get_filename_component(name ${file} NAME)
            add_custom_command(TARGET ${target} POST_BUILD
                COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PARVOLIN_HOST_BUILD}/${file}
                        ${PROJECT_BINARY_DIR}/${name}
                VERBATIM)
        endif()
    endforeach()
endfunction()
