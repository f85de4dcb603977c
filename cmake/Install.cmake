# What the installation and the packages are made of, besides the programs:
# compressed manual pages and, in a Debian build, each package's copyright
# file and changelog.
#
# A Debian build (-DCARROWBY_DEBIAN=ON) installs the game into games/ (so
# /usr/games in the package) and the tools into bin/, as Debian's policy
# has games and other programs; any other build installs all of them into
# CMAKE_INSTALL_BINDIR.
find_program(QZ7_GZIP gzip REQUIRED)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/man ${CMAKE_BINARY_DIR}/doc)

if(CARROWBY_DEBIAN)
    set(CARROWBY_TOOLS_BINDIR bin)
else()
    set(CARROWBY_TOOLS_BINDIR ${CMAKE_INSTALL_BINDIR})
endif()

# The screenshots the metainfo names are published under the home page.
string(REGEX REPLACE "/+$" "" carrowby_home "${CARROWBY_HOMEPAGE}")
set(CARROWBY_SCREENSHOTS "${carrowby_home}/screenshots")

# gzip -9n: the best compression, without the file's name and time, so that
# every build writes the same bytes.
function(qz7_gzip source output)
    add_custom_command(
        OUTPUT ${output}
        COMMAND sh -c "\"$1\" -9nc \"$2\" > \"$3\"" gzip ${QZ7_GZIP} ${source} ${output}
        DEPENDS ${source}
        VERBATIM)
endfunction()

# qz7_manual(PAGE SECTION SOURCE COMPONENT): the manual page compressed into
# man/manSECTION/ of the component.
function(qz7_manual page section source component)
    set(output ${CMAKE_BINARY_DIR}/man/${page}.${section}.gz)
    qz7_gzip(${source} ${output})
    add_custom_target(manual-${page} ALL DEPENDS ${output})
    install(FILES ${output} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${component})
endfunction()

# qz7_package_doc(PACKAGE COMPONENT): the doc folder of a package. A Debian
# build gets the machine-readable copyright file and the Debian changelog,
# and lintian's override of the one tag that does not apply (the packages
# are not uploaded to Debian, so no bug asked for them that the first
# changelog entry could close); any other build the licence.
function(qz7_package_doc package component)
    set(doc ${CMAKE_INSTALL_DATADIR}/doc/${package})
    if(CARROWBY_DEBIAN)
        install(FILES ${PROJECT_SOURCE_DIR}/app/share/copyright DESTINATION ${doc} COMPONENT ${component})
        install(FILES ${CMAKE_BINARY_DIR}/doc/changelog.Debian.gz DESTINATION ${doc} COMPONENT ${component})
        set(overrides ${CMAKE_BINARY_DIR}/doc/${package}.lintian-overrides)
        file(WRITE ${overrides}
             "# Not uploaded to Debian: there is no request-for-packaging bug to close.\n"
             "${package}: initial-upload-closes-no-bugs [usr/share/doc/${package}/changelog.Debian.gz:1]\n")
        install(FILES ${overrides} DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${package}
                COMPONENT ${component})
    else()
        install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${doc} COMPONENT ${component})
    endif()
endfunction()
if(CARROWBY_DEBIAN)
    qz7_gzip(${PROJECT_SOURCE_DIR}/app/share/changelog.Debian ${CMAKE_BINARY_DIR}/doc/changelog.Debian.gz)
    add_custom_target(debian-changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog.Debian.gz)
endif()
