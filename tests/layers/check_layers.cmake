# SPDX-License-Identifier: GPL-3.0-or-later
# Holds the code to the architecture written in architecture.txt beside this
# file: every folder with C++ sources is named there, every include stays
# within its folder's row, every library links only what its row allows, and
# the README's table of folders says the same. Run by ctest as `cmake -P`, with
#   SOURCE_DIR  the repository
#   LINKS       one entry per library target: "folder=lib1,lib2" (the program's
#               libraries it links directly)
cmake_minimum_required(VERSION 3.22)

set(map_file ${CMAKE_CURRENT_LIST_DIR}/architecture.txt)
file(STRINGS ${map_file} rows REGEX "^[a-z_]+:")
set(folders "")
foreach(row IN LISTS rows)
    string(REGEX MATCH "^([a-z_]+):[ \t]*(.*)$" _ "${row}")
    set(folder ${CMAKE_MATCH_1})
    string(STRIP "${CMAKE_MATCH_2}" allowed)
    string(REGEX REPLACE "[ \t]+" ";" allowed "${allowed}")
    list(APPEND folders ${folder})
    set(allowed_${folder} ${allowed})
endforeach()

set(faults "")

# A folder may include: its own headers, those of a folder its row names, or
# the one header its row names of a folder.
function(include_allowed folder header out)
    string(REGEX MATCH "^([^/]+)/" _ "${header}")
    set(target ${CMAKE_MATCH_1})
    if(target STREQUAL folder OR "*" IN_LIST allowed_${folder} OR target IN_LIST allowed_${folder}
       OR header IN_LIST allowed_${folder})
        set(${out} TRUE PARENT_SCOPE)
    else()
        set(${out} FALSE PARENT_SCOPE)
    endif()
endfunction()

# Every top-level folder holding C++ sources is part of the architecture.
file(GLOB top RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
set(source_folders "")
foreach(entry IN LISTS top)
    if(NOT IS_DIRECTORY ${SOURCE_DIR}/${entry} OR entry MATCHES "^(build[^/]*|wt|\\..*)$")
        continue()
    endif()
    file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${entry}/*.h
         ${SOURCE_DIR}/${entry}/*.cpp)
    if(sources)
        list(APPEND source_folders ${entry})
        if(NOT entry IN_LIST folders)
            list(APPEND faults "${entry}/ holds C++ sources but ${map_file} does not name it")
        endif()
    endif()
endforeach()

# The names a program header can start with: the folders of the map.
foreach(folder IN LISTS source_folders)
    if(NOT folder IN_LIST folders)
        continue()
    endif()
    file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.h
         ${SOURCE_DIR}/${folder}/*.cpp)
    foreach(file IN LISTS files)
        file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" header "${line}")
            if(NOT header MATCHES "^([^/]+)/" OR NOT CMAKE_MATCH_1 IN_LIST folders)
                continue()
            endif()
            include_allowed(${folder} ${header} ok)
            if(NOT ok)
                list(JOIN allowed_${folder} " " may)
                list(APPEND faults "${file} includes ${header}; ${folder}/ may include: ${may}")
            endif()
        endforeach()
    endforeach()
endforeach()

# A library links only what its row allows (a row narrowed to some headers of
# a folder still links that folder's library).
foreach(entry IN LISTS LINKS)
    string(REGEX MATCH "^([^=]+)=(.*)$" _ "${entry}")
    set(folder ${CMAKE_MATCH_1})
    string(REPLACE "," ";" linked "${CMAKE_MATCH_2}")
    if(NOT folder IN_LIST folders)
        list(APPEND faults "the library ${folder} has no row in ${map_file}")
        continue()
    endif()
    foreach(lib IN LISTS linked)
        include_allowed(${folder} "${lib}/" ok)
        set(narrowed FALSE)
        foreach(item IN LISTS allowed_${folder})
            if(item MATCHES "^${lib}/")
                set(narrowed TRUE)
            endif()
        endforeach()
        if(NOT ok AND NOT narrowed)
            list(APPEND faults "the library ${folder} links ${lib}, which its row does not allow")
        endif()
    endforeach()
endforeach()

# The README's table of folders names, for each library, the folders of its row.
file(STRINGS ${SOURCE_DIR}/README.md table REGEX "^\\| `[a-z_]+/` \\| `[a-z_]+`")
foreach(row IN LISTS table)
    string(REGEX MATCH "^\\| `([a-z_]+)/` \\|[^|]*\\| ([^|]*)\\|" _ "${row}")
    set(folder ${CMAKE_MATCH_1})
    string(REGEX MATCHALL "`[a-z_/.]+`" named "${CMAKE_MATCH_2}")
    string(REPLACE "`" "" named "${named}")
    set(expected ${allowed_${folder}})
    list(SORT named)
    list(SORT expected)
    if(NOT "${named}" STREQUAL "${expected}")
        list(JOIN expected ", " expected)
        list(APPEND faults "README.md's row for ${folder}/ says it uses '${named}', the map '${expected}'")
    endif()
endforeach()

if(faults)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "The code leaves the architecture:\n  ${text}")
endif()
list(LENGTH folders count)
message(STATUS "Every folder, include and link of the ${count} folders keeps to the architecture.")
