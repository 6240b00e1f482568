# SPDX-License-Identifier: GPL-3.0-or-later
# Holds the code to the architecture written in architecture.txt beside this
# file: every folder with C++ sources is named there, every include stays
# within its folder's row, every library links only what its row allows, each
# library folder's code stands in the namespace named after the folder, and
# the README's table of folders says the same. Run by ctest as `cmake -P`, with
#   SOURCE_DIR  the repository
#   LINKS       one entry per library target: "folder=lib1,lib2" (the program's
#               libraries it links directly)
#   LIBRARIES   the folders that build one of the program's libraries; each
#               keeps its code in a namespace named after it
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

# No cli/ file includes one that includes it back, however far round: where a
# file of one part of cli/ (its .h or its .cpp) includes another part's header,
# no file of that part, nor of any part it leads to so, includes the first
# part's header.
file(GLOB cli_files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/cli/*.h ${SOURCE_DIR}/cli/*.cpp)
set(cli_parts "")
foreach(file IN LISTS cli_files)
    get_filename_component(part ${file} NAME_WE)
    list(APPEND cli_parts ${part})
    file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"cli/[^\"]+\"")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[^\"]*\"cli/([^\"/]+)\\.h\".*$" "\\1" used "${line}")
        if(NOT used STREQUAL part)
            list(APPEND uses_${part} ${used})
            set(by_${part}_${used} ${file})
        endif()
    endforeach()
endforeach()
list(REMOVE_DUPLICATES cli_parts)

# The shortest way from `start` back to itself through the parts' includes,
# as the parts passed, or nothing.
function(cli_cycle start out)
    set(queue ${start})
    set(seen "")
    while(queue)
        list(POP_FRONT queue part)
        foreach(used IN LISTS uses_${part})
            if(used STREQUAL start)
                set(path ${part} ${start})
                set(at ${part})
                while(NOT at STREQUAL start)
                    set(at ${from_${at}})
                    list(PREPEND path ${at})
                endwhile()
                set(${out} ${path} PARENT_SCOPE)
                return()
            endif()
            if(NOT used IN_LIST seen)
                list(APPEND seen ${used})
                set(from_${used} ${part})
                list(APPEND queue ${used})
            endif()
        endforeach()
    endwhile()
    set(${out} "" PARENT_SCOPE)
endfunction()

foreach(part IN LISTS cli_parts)
    cli_cycle(${part} path)
    if(NOT path)
        continue()
    endif()
    # Each cycle once, from its first part by name.
    set(first ${path})
    list(SORT first)
    list(GET first 0 first)
    if(NOT first STREQUAL part)
        continue()
    endif()
    set(steps "")
    list(LENGTH path count)
    math(EXPR last "${count} - 2")
    foreach(i RANGE 0 ${last})
        math(EXPR j "${i} + 1")
        list(GET path ${i} from)
        list(GET path ${j} to)
        list(APPEND steps "${by_${from}_${to}} includes cli/${to}.h")
    endforeach()
    list(JOIN steps ", " steps)
    list(APPEND faults "cli/ includes itself back: ${steps}")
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

# A library folder's code lives in the namespace named after the folder: every
# line at the left margin outside `namespace <folder>` (or a namespace nested
# in it, `namespace <folder>::numfmt`) is a preprocessor line, a comment, a
# declaration of a Qt class or a block that declares another folder's classes.
# The namespace closes with its name in a comment, as clang-format writes it.
# main() is the program's one global function.
function(check_namespace file folder)
    file(READ ${SOURCE_DIR}/${file} content)
    # Only lines at the left margin matter; list separators and brackets in
    # the code must not split or join them.
    string(REPLACE ";" "@semicolon@" content "${content}")
    string(REPLACE "[" "@lbracket@" content "${content}")
    string(REPLACE "]" "@rbracket@" content "${content}")
    string(REGEX MATCHALL "\n[^ \t\n][^\n]*" tops "\n${content}")
    set(state outside)
    set(opened FALSE)
    set(faults_here "")
    foreach(line IN LISTS tops)
        string(SUBSTRING "${line}" 1 -1 line)
        if(state STREQUAL "inside")
            if(line MATCHES "^} // namespace ${folder}(::[A-Za-z_0-9]+)*$")
                set(state outside)
            endif()
        elseif(state STREQUAL "declarations")
            if(line MATCHES "^}")
                set(state outside)
            elseif(NOT line MATCHES "^(class|struct) [A-Za-z_0-9]+@semicolon@$")
                list(APPEND faults_here
                     "'${line}' stands in namespace ${other}, where ${folder}/ may only declare classes")
            endif()
        elseif(line MATCHES "^namespace ${folder}(::[A-Za-z_0-9]+)* {$")
            set(state inside)
            set(opened TRUE)
        elseif(line MATCHES "^namespace ([a-z_]+) {$" AND CMAKE_MATCH_1 IN_LIST LIBRARIES)
            set(state declarations)
            set(other ${CMAKE_MATCH_1})
        elseif(NOT line MATCHES "^(#|//|/\\*|\\*/)"
               AND NOT line MATCHES "^(class|struct) Q[A-Za-z_0-9]*@semicolon@$"
               AND NOT line MATCHES "^Q_DECLARE_"
               AND NOT (file STREQUAL "app/main.cpp" AND line MATCHES "^(int main\\(|}$)"))
            list(APPEND faults_here "'${line}' stands outside namespace ${folder}")
        endif()
    endforeach()
    if(NOT opened AND NOT file STREQUAL "app/main.cpp")
        list(APPEND faults_here "does not open namespace ${folder}")
    elseif(state STREQUAL "inside")
        list(APPEND faults_here "does not close namespace ${folder} with '} // namespace ${folder}'")
    endif()
    if(faults_here)
        # The first fault says where the file leaves the namespace.
        list(GET faults_here 0 first)
        list(LENGTH faults_here count)
        if(count GREATER 1)
            math(EXPR more "${count} - 1")
            set(first "${first} (and ${more} more lines)")
        endif()
        set(faults ${faults} "${file}: ${first}" PARENT_SCOPE)
    endif()
endfunction()

foreach(folder IN LISTS LIBRARIES)
    file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.h
         ${SOURCE_DIR}/${folder}/*.cpp)
    foreach(file IN LISTS files)
        check_namespace(${file} ${folder})
    endforeach()
endforeach()

if(faults)
    list(JOIN faults "\n  " text)
    string(REPLACE "@semicolon@" ";" text "${text}")
    string(REPLACE "@lbracket@" "[" text "${text}")
    string(REPLACE "@rbracket@" "]" text "${text}")
    message(FATAL_ERROR "The code leaves the architecture:\n  ${text}")
endif()
list(LENGTH folders count)
message(STATUS "Every folder, include, link and namespace of the ${count} folders keeps to the architecture.")
