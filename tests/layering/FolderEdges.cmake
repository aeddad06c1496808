# The folder-to-folder include edges of the repository, and the check that no other edge exists.
#
#   cmake -DROOT=<source tree> -P FolderEdges.cmake        checks the tree; fails naming every refused include
#                                                          and every allowed edge that no file uses
#   cmake -DROOT=<tree> -DLIST_EDGES=ON -P FolderEdges.cmake  also prints each edge in use with its files
#   cmake -DSELFTEST=<scratch folder> -P FolderEdges.cmake builds small trees there and shows that the check
#                                                          passes allowed edges and refuses every spelling of
#                                                          a refused one
#
# An include is resolved as the compiler resolves it: "..." in the including file's own folder first, then
# in the source root (the one include directory of every target); <...> in the source root only; `.` and
# `..` segments and links followed as the file system follows them, so that a linked folder or file counts
# as the folder it stands for; comments, line splices, the `%:` spelling of `#` and a byte-order mark read
# as the preprocessor reads them; every C and C++ file ending, and any file an include names whatever its
# ending (a `.def` fragment). A header the build makes is checked as its template: a template a CMake file
# configures (and any `<name>.<C++ ending>.in`) is read as a C++ file of its folder, and an include of what
# it makes stands for an include of the template. A header the build forces into a target (a precompiled
# header, `-include`) is included by no file the check could read the edge from: it is refused. An include
# that names no file of the tree is an outside library's header. A folder is platform/<layer>,
# standins/<kind>, sdk/samples/scenes, sdk/samples, sdk, or a top folder; a C++ file in a folder the check
# does not know is refused. Adding an edge is a reviewed change: it is added to VESSA_ALLOWED_EDGES below
# with its reason, and the rules under it cannot be listed away.
cmake_minimum_required(VERSION 3.25)

set(VESSA_SYSTEM_FOLDERS foundation session world navigation recognition ui)
# Test code may include every folder; nothing else includes it.
set(VESSA_TEST_FOLDERS tests bench fuzz)
set(VESSA_TOP_FOLDERS platform standins sdk ${VESSA_SYSTEM_FOLDERS} app tools ${VESSA_TEST_FOLDERS})

# from -> to. Test code and the main job (app) may include every folder but test code.
set(VESSA_ALLOWED_EDGES
  "platform/render -> platform/engine"
  "platform/io -> platform/engine"
  "platform/io -> platform/render"
  "platform/media -> platform/engine"
  "platform/media -> platform/render"
  "platform/physics -> platform/engine"
  "platform/physics -> platform/render"
  "platform/ui -> platform/engine"
  "platform/ui -> platform/render"
  "sdk -> platform/engine"
  "sdk -> platform/host"
  "sdk -> platform/native"
  "sdk -> platform/render"
  "sdk/samples -> platform/engine"
  "sdk/samples -> platform/render"
  "sdk/samples -> sdk"
  "sdk/samples/scenes -> platform/engine"
  "sdk/samples/scenes -> platform/io"
  "sdk/samples/scenes -> platform/render"
  "sdk/samples/scenes -> platform/ui"
  "sdk/samples/scenes -> sdk"
  "sdk/samples/scenes -> sdk/samples"
  "foundation -> platform/engine"
  "foundation -> platform/host"
  "foundation -> platform/io"
  "foundation -> platform/render"
  "foundation -> platform/ui"
  "foundation -> sdk"
  "session -> platform/engine"
  "session -> platform/io"
  "session -> platform/native"
  "session -> platform/render"
  "session -> platform/ui"
  "session -> sdk"
  # The debug views put the SDK's sample visualisers on what the engine tracks; the session's owner resets
  # them (and the SDK below them).
  "session -> sdk/samples"
  "session -> foundation"
  # The session manager asks for the point-of-interest list and loads it into the navigation tables.
  "session -> navigation"
  # Coupling reads 3D recognition and occlusion; pause stops them; the scene sets up their components.
  "session -> recognition"
  # Debug log, notices, main screen, loading strip, tilt guide; the background switch reads photo and record.
  "session -> ui"
  # The session manager makes the resource hub and polls the worlds; renderers turn the panorama; offsets.
  "session -> world"
  "world -> platform/engine"
  "world -> platform/io"
  "world -> platform/media"
  "world -> platform/physics"
  "world -> platform/render"
  "world -> platform/ui"
  "world -> sdk"
  "world -> foundation"
  # World placement registers the region markers of recognition downloads and the occlusion checkers.
  "world -> recognition"
  # The content behaviours read the session status (the demonstration shot, sakura); the panorama the pose.
  "world -> session"
  # Click dispatch calls the main screen and the campaign; content types name the IoT panel; debug log.
  "world -> ui"
  "navigation -> platform/engine"
  "navigation -> platform/io"
  "navigation -> platform/physics"
  "navigation -> platform/render"
  "navigation -> platform/ui"
  "navigation -> foundation"
  # Route following reads the tracked pose and the session status and turns UTM into scene coordinates.
  "navigation -> session"
  # Routes are placed with the current site's offset and zone (resource hub, world control).
  "navigation -> world"
  # Navigation notices and its debug log lines.
  "navigation -> ui"
  "recognition -> platform/engine"
  "recognition -> platform/io"
  "recognition -> platform/native"
  "recognition -> platform/render"
  "recognition -> platform/ui"
  "recognition -> sdk"
  "recognition -> foundation"
  # Recognition and occlusion read the session status, the frames of the data provider and the driver.
  "recognition -> session"
  # Downloads go through the resource hub's addresses and loading sign; the occlusion checker its camera.
  "recognition -> world"
  # 3D recognition animates the main screen's waiting sign; the occlusion pass hands frames to capture.
  "recognition -> ui"
  "ui -> platform/engine"
  "ui -> platform/io"
  "ui -> platform/media"
  "ui -> platform/physics"
  "ui -> platform/render"
  "ui -> platform/ui"
  "ui -> sdk"
  "ui -> foundation"
  # The panels read the session status, the frames and the request records; capture the render textures;
  # the app's reset, at the system's top, calls the session's owner.
  "ui -> session"
  # The panels open content, panoramas and worlds through the resource hub and world control; the app's reset
  # calls the world's owner.
  "ui -> world"
  # The occlusion switch of the test panel; capture waits for the occlusion pass's finished frame; the app's
  # reset calls recognition's owner.
  "ui -> recognition"
  # The destination panels start navigation and show its destination tables; the app's reset calls
  # navigation's owner.
  "ui -> navigation"
  "standins/trevane -> platform/native"
  # The engine streams its camera picture into the app's camera texture: the process's shared GPU memory.
  "standins/trevane -> platform/render"
  # The engine reads its scenario section with the platform's JSON reader and checks it against its key table.
  "standins/trevane -> platform/io"
  "standins/vision -> platform/native"
  "standins/host -> platform/host"
  "standins/host -> platform/io"
  "standins/cloud -> platform/io"
  "standins/cloud -> standins/trevane"
  "tools -> platform/io"
  # The site tool writes the recognition files in the formats of the engine stand-in's object database and
  # class colours.
  "tools -> standins/trevane")

# Foundation reaches up to the folders above it only from these .cpp files, each for the calls it is named
# for: the dispatch of the host's callbacks, and the few named calls of the model manager, the cloud service
# API, the preference manager and the API provider. file -> folders it may reach up to.
set(VESSA_FOUNDATION_REACH_UP
  "foundation/AndroidCallbacks.cpp -> navigation session ui world"
  "foundation/AndroidModelManager.cpp -> session"
  "foundation/CloudServiceApi.cpp -> world"
  "foundation/PreferenceManager.cpp -> ui world"
  "foundation/VxApiProvider.cpp -> session")

# The self-test checks its small trees against edge lists of its own.
# (comma-separated, so that a list goes through one command-line argument).
if(DEFINED ALLOWED_EDGES)
  string(REPLACE "," ";" VESSA_ALLOWED_EDGES "${ALLOWED_EDGES}")
endif()
if(DEFINED REACH_UP)
  string(REPLACE "," ";" VESSA_FOUNDATION_REACH_UP "${REACH_UP}")
endif()

# Every ending the compiler takes for C or C++ source or for a header or an included fragment.
set(VESSA_CXX_EXTENSIONS h hh hpp hxx h++ H inl ipp tpp tcc txx inc def c cc cpp cxx c++ C cppm ixx)

# The folder of a repository-relative path: platform/<layer>, standins/<kind>, sdk/samples/scenes,
# sdk/samples, sdk, or the top folder. A file directly under platform/ or standins/ has the folder "platform"
# or "standins" (a layer of none), a file in the source root the folder "(source root)".
function(vessa_folder_of path out)
  string(REPLACE "/" ";" parts "${path}")
  list(LENGTH parts n)
  list(GET parts 0 top)
  if(n EQUAL 1)
    set(folder "(source root)")
  elseif(top STREQUAL "platform" OR top STREQUAL "standins")
    set(folder "${top}")
    if(n GREATER 2)
      list(GET parts 1 second)
      set(folder "${top}/${second}")
    endif()
  elseif(top STREQUAL "sdk")
    set(folder sdk)
    if(n GREATER 2)
      list(GET parts 1 second)
      if(second STREQUAL "samples")
        set(folder sdk/samples)
        if(n GREATER 3)
          list(GET parts 2 third)
          if(third STREQUAL "scenes")
            set(folder sdk/samples/scenes)
          endif()
        endif()
      endif()
    endif()
  else()
    set(folder "${top}")
  endif()
  set(${out} "${folder}" PARENT_SCOPE)
endfunction()

# The reason an edge is refused whatever the lists say, or "".
function(vessa_rule_refusal from to file out)
  set(reason "")
  set(to_system FALSE)
  if(to IN_LIST VESSA_SYSTEM_FOLDERS)
    set(to_system TRUE)
  endif()
  string(REGEX MATCH "^[^/]+" to_top "${to}")
  string(REGEX MATCH "^[^/]+" from_top "${from}")
  if(from STREQUAL "platform" OR from STREQUAL "standins" OR to STREQUAL "platform" OR to STREQUAL "standins")
    set(reason "platform/ and standins/ hold only their layer folders, a file directly under them belongs to none")
  elseif(NOT to_top IN_LIST VESSA_TOP_FOLDERS)
    set(reason "${to} is a folder the check does not know: list it in VESSA_TOP_FOLDERS with its edges")
  elseif(to_top IN_LIST VESSA_TEST_FOLDERS AND NOT from_top IN_LIST VESSA_TEST_FOLDERS)
    set(reason "only tests, benchmarks and fuzz targets include test code")
  elseif(from MATCHES "^(platform/|sdk)" AND (to_system OR to MATCHES "^(app|tools)$"))
    set(reason "the platform and the SDK never include the system's folders (or anything above them)")
  elseif(from MATCHES "^standins/" AND (to_system OR to MATCHES "^(sdk|app|tools)"))
    set(reason "a stand-in never includes the system")
  elseif((from IN_LIST VESSA_SYSTEM_FOLDERS OR from MATCHES "^sdk") AND to MATCHES "^standins/")
    set(reason "system code never includes a stand-in, it reaches them as it would on the phone")
  elseif(from STREQUAL "foundation" AND to_system)
    set(reason "foundation reaches up only from the .cpp files listed in VESSA_FOUNDATION_REACH_UP")
    foreach(entry IN LISTS VESSA_FOUNDATION_REACH_UP)
      string(REGEX MATCH "^([^ ]+) -> (.*)$" _ "${entry}")
      set(allowed_file "${CMAKE_MATCH_1}")
      string(REPLACE " " ";" allowed_to "${CMAKE_MATCH_2}")
      if(file STREQUAL allowed_file AND to IN_LIST allowed_to)
        set(reason "")
      endif()
    endforeach()
  endif()
  set(${out} "${reason}" PARENT_SCOPE)
endfunction()

# The C++ files under root, repository-relative and sorted: every top folder but hidden ones and build trees
# (a folder holding a CMakeCache.txt at its top or one level down), and the files of the source root itself.
function(vessa_source_files root out)
  file(GLOB entries LIST_DIRECTORIES true RELATIVE "${root}" "${root}/*")
  set(files)
  foreach(entry IN LISTS entries)
    if(entry MATCHES "^\\.")
      continue()
    endif()
    if(IS_DIRECTORY "${root}/${entry}")
      file(GLOB caches "${root}/${entry}/CMakeCache.txt" "${root}/${entry}/*/CMakeCache.txt")
      if(caches)
        continue()
      endif()
      set(globs)
      foreach(ext IN LISTS VESSA_CXX_EXTENSIONS)
        list(APPEND globs "${root}/${entry}/*.${ext}" "${root}/${entry}/*.${ext}.in")
      endforeach()
      file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE "${root}" ${globs})
      list(APPEND files ${found})
    else()
      string(REGEX REPLACE "\\.in$" "" made "${entry}")
      cmake_path(GET made EXTENSION LAST_ONLY ext)
      string(REGEX REPLACE "^\\." "" ext "${ext}")
      if(ext IN_LIST VESSA_CXX_EXTENSIONS)
        list(APPEND files "${entry}")
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES files)
  list(SORT files)
  set(${out} "${files}" PARENT_SCOPE)
endfunction()

# The include directives of a file as the preprocessor sees them, one "<introducer><kind>|<rest of the
# line>" a directive (the introducer `#` or its `%:` spelling), with line splices joined and a byte-order
# mark at the start passed over. The file is read twice, as written and with its block comments replaced by
# a space as the preprocessor does, so that neither a comment between the parts of a directive nor a comment
# marker inside a string hides an include. A directive inside a comment or a string is reported too: the
# check errs on the side of refusing.
function(vessa_include_directives path out)
  file(READ "${path}" head LIMIT 3 HEX)
  if(head STREQUAL "efbbbf")
    file(READ "${path}" text OFFSET 3)
  else()
    file(READ "${path}" text)
  endif()
  string(REPLACE "\r" "" text "${text}")
  string(REPLACE "\\\n" "" text "${text}")
  set(directive_re "(^|\n)[ \t]*(#|%:)[ \t]*(include_next|include|import)[^\n]*")
  set(path_re "^\n?[ \t]*(#|%:)[ \t]*(include_next|include|import)[ \t]*(\"[^\"]*\"|<[^>]*>)")
  # As written: the directives whose path stands right after them (a comment marker inside a string before
  # them cannot hide these).
  string(REGEX MATCHALL "${directive_re}" as_written "${text}")
  set(found)
  foreach(directive IN LISTS as_written)
    if(directive MATCHES "${path_re}")
      list(APPEND found "${directive}")
    endif()
  endforeach()
  # As the preprocessor reads them: every directive, whatever stands between its parts.
  string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" " " uncommented "${text}")
  string(REGEX MATCHALL "${directive_re}" as_read "${uncommented}")
  list(APPEND found ${as_read})
  set(directives)
  foreach(directive IN LISTS found)
    if(directive MATCHES "^\n?[ \t]*(#|%:)[ \t]*(include_next|include|import)[ \t]*(.*)$")
      set(kind "${CMAKE_MATCH_1}${CMAKE_MATCH_2}")
      string(REGEX REPLACE "[ \t]+$" "" rest "${CMAKE_MATCH_3}")
      list(APPEND directives "${kind}|${rest}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES directives)
  set(${out} "${directives}" PARENT_SCOPE)
endfunction()

# `rel` followed from the folder `start` (a real path) as the file system follows it: each link is read
# where it stands, so that a `..` after a linked folder leaves the folder the link stands for.
function(vessa_physical_path start rel out)
  set(current "${start}")
  if(IS_ABSOLUTE "${rel}")
    set(current "")
  endif()
  string(REPLACE "/" ";" segments "${rel}")
  foreach(segment IN LISTS segments)
    if(segment STREQUAL "" OR segment STREQUAL ".")
      continue()
    elseif(segment STREQUAL "..")
      get_filename_component(current "${current}" DIRECTORY)
    else()
      set(current "${current}/${segment}")
      if(IS_SYMLINK "${current}")
        file(REAL_PATH "${current}" current)
      endif()
    endif()
  endforeach()
  set(${out} "${current}" PARENT_SCOPE)
endfunction()

# The path (relative to `real_root`) of the real file `path` names from the first of the folders `bases` (a
# list of real paths) that has it, or "".
function(vessa_first_file bases path real_root out)
  set(found "")
  foreach(base IN LISTS bases)
    vessa_physical_path("${base}" "${path}" candidate)
    if(EXISTS "${candidate}" AND NOT IS_DIRECTORY "${candidate}")
      file(REAL_PATH "${candidate}" real)
      file(RELATIVE_PATH found "${real_root}" "${real}")
      break()
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# The repository-relative path of the real file an include names, found as the compiler finds it: for "..."
# the including file's folder first, then the source root; for <...> the source root only; links and `..`
# followed as the file system follows them. A header the build makes (VESSA_GENERATED, "<made>|<template>"
# entries, or a `<name>.in` beside where it would stand) is its template. "" for a file outside the tree
# (an outside library's header); "../..." when the path leaves the tree and names a file there.
function(vessa_resolve_include root file quote path out)
  if(DEFINED VESSA_REAL_ROOT)
    set(real_root "${VESSA_REAL_ROOT}")
  else()
    file(REAL_PATH "${root}" real_root)
  endif()
  set(found "")
  set(bases)
  if(quote STREQUAL "\"" AND NOT IS_ABSOLUTE "${path}")
    get_filename_component(dir "${file}" DIRECTORY)
    vessa_physical_path("${real_root}" "${dir}" real_dir)
    list(APPEND bases "${real_dir}")
  endif()
  list(APPEND bases "${real_root}")
  vessa_first_file("${bases}" "${path}" "${real_root}" found)
  if(found STREQUAL "" AND NOT IS_ABSOLUTE "${path}")
    # What the build makes stands in the build tree, whose root is an include directory like the source
    # root: named from the root.
    cmake_path(SET made NORMALIZE "${path}")
    foreach(entry IN LISTS VESSA_GENERATED)
      string(REGEX MATCH "^([^|]*)\\|(.*)$" _ "${entry}")
      if(made STREQUAL CMAKE_MATCH_1)
        set(found "${CMAKE_MATCH_2}")
        break()
      endif()
    endforeach()
    if(found STREQUAL "")
      vessa_first_file("${bases}" "${path}.in" "${real_root}" found)
    endif()
  endif()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# The CMake files under root that the build reads (CMakeLists.txt, *.cmake, the presets), repository-relative
# and sorted, with the same folders passed over as for the C++ files. This script is run on its own, never
# read by the build, and its self-test spells the calls it looks for.
function(vessa_build_files root out)
  set(globs "${root}/CMakeLists.txt" "${root}/*.cmake" "${root}/CMakePresets.json" "${root}/CMakeUserPresets.json")
  file(GLOB entries LIST_DIRECTORIES true RELATIVE "${root}" "${root}/*")
  foreach(entry IN LISTS entries)
    if(entry MATCHES "^\\." OR NOT IS_DIRECTORY "${root}/${entry}")
      continue()
    endif()
    file(GLOB caches "${root}/${entry}/CMakeCache.txt" "${root}/${entry}/*/CMakeCache.txt")
    if(NOT caches)
      list(APPEND globs "${root}/${entry}/CMakeLists.txt" "${root}/${entry}/*.cmake")
    endif()
  endforeach()
  set(files)
  foreach(glob IN LISTS globs)
    if(glob MATCHES "^${root}/[^/]+/")
      file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE "${root}" "${glob}")
    else()
      file(GLOB found LIST_DIRECTORIES false RELATIVE "${root}" "${glob}")
    endif()
    list(APPEND files ${found})
  endforeach()
  file(REAL_PATH "${CMAKE_CURRENT_LIST_FILE}" self)
  set(kept)
  foreach(build_file IN LISTS files)
    file(REAL_PATH "${root}/${build_file}" real)
    if(NOT real STREQUAL self)
      list(APPEND kept "${build_file}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES kept)
  list(SORT kept)
  set(${out} "${kept}" PARENT_SCOPE)
endfunction()

# A path as a CMake file in `folder` (repository-relative) names it, repository-relative: the source and
# build folders of the project and of the file expanded, a relative path taken from the file's folder.
# "" when a variable the check cannot know stands in it.
function(vessa_build_path folder path out)
  set(here "${folder}")
  if(here STREQUAL "(source root)")
    set(here "")
  endif()
  foreach(var IN ITEMS CMAKE_CURRENT_SOURCE_DIR CMAKE_CURRENT_LIST_DIR CMAKE_CURRENT_BINARY_DIR)
    string(REPLACE "\${${var}}" "/${here}" path "${path}")
  endforeach()
  foreach(var IN ITEMS PROJECT_SOURCE_DIR CMAKE_SOURCE_DIR PROJECT_BINARY_DIR CMAKE_BINARY_DIR)
    string(REPLACE "\${${var}}" "/" path "${path}")
  endforeach()
  if(path MATCHES "\\$")
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  if(path MATCHES "^/")
    set(path "${path}")
  elseif(here STREQUAL "")
    set(path "/${path}")
  else()
    set(path "/${here}/${path}")
  endif()
  cmake_path(SET path NORMALIZE "${path}")
  string(REGEX REPLACE "^/+" "" path "${path}")
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

# The words of the arguments of `call`, a call of `command` (split at white space; quotes stay in the words).
function(vessa_call_words call command out)
  string(REGEX REPLACE "^${command}[ \t]*\\(|\\)$" "" args "${call}")
  string(REGEX REPLACE "[ \t\n]+" ";" args "${args}")
  list(FILTER args EXCLUDE REGEX "^$")
  set(${out} "${args}" PARENT_SCOPE)
endfunction()

# What the build files make and force: sets VESSA_GENERATED ("<made>|<template>" for each configured
# template, the made file named from the build root), VESSA_TEMPLATES (the templates, to be read as C++
# files) and VESSA_BUILD_REFUSED (lines for the report) in the caller. A header forced into a target, as a
# precompiled header or with -include or -imacros, reaches every file of the target without an include
# the check could read: one of the tree is refused wherever it is named.
function(vessa_build_generation root)
  vessa_build_files("${root}" build_files)
  set(generated)
  set(templates)
  set(refused)
  foreach(build_file IN LISTS build_files)
    file(READ "${root}/${build_file}" text)
    string(REGEX REPLACE "(^|\n)[ \t]*#[^\n]*" "\\1" text "${text}")  # whole-line comments
    get_filename_component(dir "${build_file}" DIRECTORY)
    set(folder "${dir}")
    if(folder STREQUAL "")
      set(folder "(source root)")
    endif()
    # configure_file(<template> <made> ...)
    string(REGEX MATCHALL "configure_file[ \t]*\\([^)]*\\)" calls "${text}")
    foreach(call IN LISTS calls)
      vessa_call_words("${call}" configure_file args)
      list(LENGTH args n)
      if(n LESS 2)
        continue()
      endif()
      list(GET args 0 template)
      list(GET args 1 made)
      string(REPLACE "\"" "" template "${template}")
      string(REPLACE "\"" "" made "${made}")
      vessa_build_path("${folder}" "${template}" template_path)
      vessa_build_path("${folder}" "${made}" made_path)
      if(template_path STREQUAL "" OR made_path STREQUAL "")
        list(APPEND refused "  ${build_file}: ${call}: a configured file whose place the check cannot read")
        continue()
      endif()
      list(APPEND generated "${made_path}|${template_path}")
      list(APPEND templates "${template_path}")
    endforeach()
    # target_precompile_headers(<target> PRIVATE|PUBLIC|INTERFACE <header>...); REUSE_FROM names no header.
    string(REGEX MATCHALL "target_precompile_headers[ \t]*\\([^)]*\\)" calls "${text}")
    foreach(call IN LISTS calls)
      vessa_call_words("${call}" target_precompile_headers args)
      list(FILTER args EXCLUDE REGEX "^(PRIVATE|PUBLIC|INTERFACE)$")
      if("REUSE_FROM" IN_LIST args)
        continue()
      endif()
      list(REMOVE_AT args 0)
      foreach(header IN LISTS args)
        # <...>, [["..."]] and \"...\" are found through the include directories, others from the file's folder.
        set(target "")
        if(header MATCHES "^<(.*)>$")
          set(named "${CMAKE_MATCH_1}")
        elseif(header MATCHES "^\\[\\[\"(.*)\"\\]\\]$")
          set(named "${CMAKE_MATCH_1}")
        elseif(header MATCHES "^\\\\\"(.*)\\\\\"$")
          set(named "${CMAKE_MATCH_1}")
        else()
          string(REPLACE "\"" "" header "${header}")
          vessa_build_path("${folder}" "${header}" named)
        endif()
        if(NOT named STREQUAL "")
          vessa_resolve_include("${root}" "${build_file}" "<" "${named}" target)
        endif()
        if(named STREQUAL "" OR NOT target STREQUAL "")
          list(APPEND refused "  ${build_file}: precompiled header ${header} (${target}): a header forced into a target is included by no file the check reads: include it in the files that use it")
        endif()
      endforeach()
    endforeach()
    # -include <header>, -imacros <header>, also as --include=<header>, in any flags the build files set.
    string(REGEX MATCHALL "(^|[ \t\n\"'(;=])--?(include|imacros)([ \t]+|=)?[^ \t\n\"')]+" flags "${text}")
    foreach(flag IN LISTS flags)
      string(REGEX REPLACE "^[ \t\n\"'(;=]" "" flag "${flag}")
      if(NOT flag MATCHES "^--?(include|imacros)([ \t]+|=)?(.+)$")
        continue()
      endif()
      set(header "${CMAKE_MATCH_3}")
      if(header MATCHES "^-")
        continue()  # another option (-include-pch reads a compiled header of the compiler's own)
      endif()
      vessa_build_path("${folder}" "${header}" named)
      set(target "")
      if(NOT named STREQUAL "")
        vessa_resolve_include("${root}" "${build_file}" "<" "${named}" target)
        if(target STREQUAL "")
          vessa_resolve_include("${root}" "${build_file}" "<" "${header}" target)
        endif()
      endif()
      if(named STREQUAL "" OR NOT target STREQUAL "")
        list(APPEND refused "  ${build_file}: ${flag} (${target}): a header forced into a target is included by no file the check reads: include it in the files that use it")
      endif()
    endforeach()
  endforeach()
  set(VESSA_GENERATED "${generated}" PARENT_SCOPE)
  set(VESSA_TEMPLATES "${templates}" PARENT_SCOPE)
  set(VESSA_BUILD_REFUSED "${refused}" PARENT_SCOPE)
endfunction()

# Checks every C++ file under root; fails with one line per refused include (or file) and the allowed
# lists, or when an allowed edge is used by no file. With LIST_EDGES, prints each edge and its files.
function(vessa_check_folder_edges root)
  file(REAL_PATH "${root}" VESSA_REAL_ROOT)
  vessa_source_files("${root}" files)
  vessa_build_generation("${root}")
  foreach(template IN LISTS VESSA_TEMPLATES)
    if(EXISTS "${root}/${template}" AND NOT template IN_LIST files)
      list(APPEND files "${template}")
    endif()
  endforeach()
  set(refused ${VESSA_BUILD_REFUSED})
  set(used_edges)
  set(used_reach)
  set(checked 0)
  # The files grow while they are read: a file an include names is read too, whatever its ending.
  foreach(file IN LISTS files)
    set("vessa_listed ${file}" TRUE)
  endforeach()
  set(next 0)
  list(LENGTH files count)
  while(next LESS count)
    list(GET files ${next} file)
    math(EXPR next "${next} + 1")
    vessa_folder_of("${file}" from)
    string(REGEX MATCH "^[^/]+" from_top "${from}")
    math(EXPR checked "${checked} + 1")
    if(NOT from_top IN_LIST VESSA_TOP_FOLDERS)
      list(APPEND refused "  ${file}: a C++ file in ${from}, a folder the check does not know: list it in VESSA_TOP_FOLDERS with its edges")
      continue()
    endif()
    vessa_include_directives("${root}/${file}" directives)
    foreach(directive IN LISTS directives)
      string(REGEX MATCH "^([^|]*)\\|(.*)$" _ "${directive}")
      set(kind "${CMAKE_MATCH_1}")
      set(rest "${CMAKE_MATCH_2}")
      if(rest MATCHES "^\"([^\"]*)\"")
        set(quote "\"")
        set(close "\"")
      elseif(rest MATCHES "^<([^>]*)>")
        set(quote "<")
        set(close ">")
      else()
        list(APPEND refused "  ${file}: ${kind} ${rest}: a computed include cannot be checked, spell the path")
        continue()
      endif()
      set(include "${CMAKE_MATCH_1}")
      vessa_resolve_include("${root}" "${file}" "${quote}" "${include}" target)
      if(target STREQUAL "")
        continue()  # an outside library's header
      endif()
      set(shown "  ${file}: ${kind} ${quote}${include}${close}")
      if(NOT target STREQUAL include)
        string(APPEND shown " (${target})")
      endif()
      if(target MATCHES "^\\.\\./")
        list(APPEND refused "${shown}: leaves the source tree")
        continue()
      endif()
      if(NOT DEFINED "vessa_listed ${target}")
        set("vessa_listed ${target}" TRUE)
        list(APPEND files "${target}")
        math(EXPR count "${count} + 1")
      endif()
      vessa_folder_of("${target}" to)
      if(to STREQUAL from)
        continue()
      endif()
      set(edge "${from} -> ${to}")
      vessa_rule_refusal("${from}" "${to}" "${file}" reason)
      # Foundation's reach up is decided by VESSA_FOUNDATION_REACH_UP alone; test code and the main job reach
      # everything else.
      set(listed_elsewhere FALSE)
      if(from_top IN_LIST VESSA_TEST_FOLDERS OR from STREQUAL "app"
         OR (from STREQUAL "foundation" AND to IN_LIST VESSA_SYSTEM_FOLDERS))
        set(listed_elsewhere TRUE)
      endif()
      if(reason STREQUAL "" AND NOT listed_elsewhere AND NOT edge IN_LIST VESSA_ALLOWED_EDGES)
        set(reason "not in VESSA_ALLOWED_EDGES")
      endif()
      if(NOT reason STREQUAL "")
        list(APPEND refused "${shown}  (edge ${edge}): ${reason}")
      elseif(from STREQUAL "foundation" AND to IN_LIST VESSA_SYSTEM_FOLDERS)
        list(APPEND used_reach "${file} -> ${to}")
      elseif(NOT listed_elsewhere)
        list(APPEND used_edges "${edge}")
        if(LIST_EDGES)
          list(APPEND edge_files "${edge}  ${file}")
        endif()
      endif()
    endforeach()
  endwhile()
  if(checked EQUAL 0)
    message(FATAL_ERROR "No source files found under ${root}: nothing was checked")
  endif()
  if(LIST_EDGES)
    list(REMOVE_DUPLICATES edge_files)
    list(SORT edge_files)
    list(JOIN edge_files "\n" edge_text)
    message(STATUS "Edges in use and the files that use them:\n${edge_text}")
  endif()

  # An allowed edge no file uses would let a new include in unreviewed.
  set(unused)
  foreach(edge IN LISTS VESSA_ALLOWED_EDGES)
    if(NOT edge IN_LIST used_edges)
      list(APPEND unused "  ${edge}")
    endif()
  endforeach()
  foreach(entry IN LISTS VESSA_FOUNDATION_REACH_UP)
    string(REGEX MATCH "^([^ ]+) -> (.*)$" _ "${entry}")
    set(reach_file "${CMAKE_MATCH_1}")
    string(REPLACE " " ";" reach_to "${CMAKE_MATCH_2}")
    foreach(to IN LISTS reach_to)
      if(NOT "${reach_file} -> ${to}" IN_LIST used_reach)
        list(APPEND unused "  ${reach_file} -> ${to} (VESSA_FOUNDATION_REACH_UP)")
      endif()
    endforeach()
  endforeach()

  if(refused OR unused)
    set(text "")
    if(refused)
      list(JOIN refused "\n" refused_text)
      list(JOIN VESSA_ALLOWED_EDGES "\n  " allowed_text)
      list(JOIN VESSA_FOUNDATION_REACH_UP "\n  " reach_text)
      string(APPEND text
        "Folder-to-folder include edges that are not allowed:\n${refused_text}\n\n"
        "Allowed edges (tests, bench, fuzz and app may include every folder):\n  ${allowed_text}\n\n"
        "Foundation reaches up only from these .cpp files, to these folders:\n  ${reach_text}\n\n")
    endif()
    if(unused)
      list(JOIN unused "\n" unused_text)
      string(APPEND text "Allowed edges that no file uses (remove them):\n${unused_text}\n\n")
    endif()
    message(FATAL_ERROR "${text}Adding or removing an edge is a reviewed change: list it in tests/layering/FolderEdges.cmake.")
  endif()
  message(STATUS "${checked} files checked: every include edge is allowed and every allowed edge is used")
endfunction()

# Small trees that show the check at work: one with only allowed edges (the check passes, also where an
# include resolves in the including file's own folder), the same with an allowed edge no file uses (the
# check fails naming it), and one in which each spelling of a refused edge stands in a file of its own (the
# check fails and names each, and nothing else). The trees have edge lists of their own.
function(vessa_selftest scratch)
  set(good "${scratch}/allowed")
  set(bad "${scratch}/refused")
  file(REMOVE_RECURSE "${good}" "${bad}")
  foreach(tree IN ITEMS "${good}" "${bad}")
    file(WRITE "${tree}/platform/engine/Clock.h" "#pragma once\n")
    file(WRITE "${tree}/session/Session.h" "#pragma once\n")
    file(WRITE "${tree}/sdk/Frame.h" "#pragma once\n")
    # "world/Local.h" is the SDK's own file: the including file's folder is searched before the root.
    file(WRITE "${tree}/sdk/world/Local.h" "#pragma once\n")
    file(WRITE "${tree}/sdk/Frame.cpp"
      "#include \"sdk/Frame.h\"\n#include \"platform/engine/Clock.h\"\n#include \"world/Local.h\"\n"
      "#include <vector>\n#include \"gtest/gtest.h\"\n")
    file(WRITE "${tree}/foundation/AndroidCallbacks.cpp" "#include <vector>\n#include \"session/Session.h\"\n")
    file(WRITE "${tree}/tests/Helper.h" "#pragma once\n#include \"session/Session.h\"\n")
    file(WRITE "${tree}/app/Main.cpp" "#include \"tests/../session/Session.h\"\n")
    file(WRITE "${tree}/sdk/samples/scenes/Scene.h" "#pragma once\n")
  endforeach()
  # What the allowed tree adds in the spellings the other one refuses: a byte-order mark and `%:`, a link
  # within its folder, and a header the build makes from a template of the SDK that includes only what the
  # SDK may.
  string(ASCII 239 187 191 bom)
  file(WRITE "${good}/sdk/Marked.cpp" "${bom}#include \"platform/engine/Clock.h\"\n%:include \"sdk/Frame.h\"\n")
  file(CREATE_LINK "Frame.h" "${good}/sdk/FrameAlias.h" SYMBOLIC)
  file(WRITE "${good}/sdk/Version.h.in" "#include \"platform/engine/Clock.h\"\n")
  file(WRITE "${good}/sdk/CMakeLists.txt" "configure_file(Version.h.in \${CMAKE_CURRENT_BINARY_DIR}/Version.h)\n")
  file(WRITE "${good}/sdk/Uses.cpp" "#include \"sdk/Version.h\"\n#include \"sdk/FrameAlias.h\"\n")

  # file | what it holds | what the report must say about it
  set(forms
    "foundation/UpOne.h|#include \"../session/Session.h\"\n|foundation/UpOne.h: #include \"../session/Session.h\" (session/Session.h)  (edge foundation -> session)"
    "foundation/UpAndDown.h|#include \"sdk/../session/Session.h\"\n|foundation/UpAndDown.h: #include \"sdk/../session/Session.h\" (session/Session.h)  (edge foundation -> session)"
    "foundation/DotFirst.h|#include \"./session/Session.h\"\n|foundation/DotFirst.h: #include \"./session/Session.h\" (session/Session.h)  (edge foundation -> session)"
    "sdk/Detour.cpp|#include \"../platform/../session/Session.h\"\n|sdk/Detour.cpp: #include \"../platform/../session/Session.h\" (session/Session.h)  (edge sdk -> session)"
    "platform/Glue.h|#pragma once\n#include \"session/Session.h\"\n|platform/Glue.h: #include \"session/Session.h\"  (edge platform -> session): platform/ and standins/ hold only their layer folders"
    "sdk/UsesGlue.cpp|#include \"platform/Glue.h\"\n|sdk/UsesGlue.cpp: #include \"platform/Glue.h\"  (edge sdk -> platform): platform/ and standins/ hold only their layer folders"
    "standins/Glue.h|#include \"platform/engine/Clock.h\"\n|standins/Glue.h: #include \"platform/engine/Clock.h\"  (edge standins -> platform/engine)"
    "extra/Tool.h|#include \"session/Session.h\"\n|extra/Tool.h: a C++ file in extra, a folder the check does not know"
    "sdk/UsesExtra.cpp|#include \"extra/Tool.h\"\n|sdk/UsesExtra.cpp: #include \"extra/Tool.h\"  (edge sdk -> extra): extra is a folder the check does not know"
    "foundation/Notice.hh|#include \"session/Session.h\"\n|foundation/Notice.hh: #include \"session/Session.h\"  (edge foundation -> session)"
    "foundation/Notice.ipp|#include \"session/Session.h\"\n|foundation/Notice.ipp: #include \"session/Session.h\"  (edge foundation -> session)"
    "foundation/Notice.tpp|#include \"session/Session.h\"\n|foundation/Notice.tpp: #include \"session/Session.h\"  (edge foundation -> session)"
    "foundation/Notice.hxx|#include \"session/Session.h\"\n|foundation/Notice.hxx: #include \"session/Session.h\"  (edge foundation -> session)"
    "foundation/Notice.inc|#include \"session/Session.h\"\n|foundation/Notice.inc: #include \"session/Session.h\"  (edge foundation -> session)"
    "foundation/Commented.h|#include /* the session */ \"session/Session.h\"\n|foundation/Commented.h: #include \"session/Session.h\"  (edge foundation -> session)"
    "foundation/CommentFirst.h|/* first */ # /* then */ include \"session/Session.h\"\n|foundation/CommentFirst.h: #include \"session/Session.h\"  (edge foundation -> session)"
    "foundation/CommentAcross.h|#include /* a comment\n   over two lines */ \"session/Session.h\"\n|foundation/CommentAcross.h: #include \"session/Session.h\"  (edge foundation -> session)"
    "foundation/Spliced.h|#include \\\n  \"session/Session.h\"\n|foundation/Spliced.h: #include \"session/Session.h\"  (edge foundation -> session)"
    "sdk/samples/Own.cpp|#include \"scenes/Scene.h\"\n|sdk/samples/Own.cpp: #include \"scenes/Scene.h\" (sdk/samples/scenes/Scene.h)  (edge sdk/samples -> sdk/samples/scenes): not in VESSA_ALLOWED_EDGES"
    "sdk/Computed.cpp|#define SESSION_HEADER \"session/Session.h\"\n#include SESSION_HEADER\n|sdk/Computed.cpp: #include SESSION_HEADER: a computed include cannot be checked"
    "sdk/Next.cpp|#include_next \"session/Session.h\"\n|sdk/Next.cpp: #include_next \"session/Session.h\"  (edge sdk -> session)"
    "foundation/Imported.h|#import \"session/Session.h\"\n|foundation/Imported.h: #import \"session/Session.h\"  (edge foundation -> session)"
    "sdk/Absolute.cpp|#include \"${bad}/session/Session.h\"\n|sdk/Absolute.cpp: #include \"${bad}/session/Session.h\" (session/Session.h)  (edge sdk -> session)"
    "sdk/Angle.cpp|#include <session/Session.h>\n|sdk/Angle.cpp: #include <session/Session.h>  (edge sdk -> session): the platform and the SDK never include"
    "foundation/Notice.h|#pragma once\n#include \"session/Session.h\"\n|foundation/Notice.h: #include \"session/Session.h\"  (edge foundation -> session): foundation reaches up only"
    "sdk/Peek.cpp|#include \"foundation/Notice.h\"\n|sdk/Peek.cpp: #include \"foundation/Notice.h\"  (edge sdk -> foundation)"
    "world/Place.cpp|#include \"app/Runner.h\"\n|world/Place.cpp: #include \"app/Runner.h\"  (edge world -> app): not in VESSA_ALLOWED_EDGES"
    "world/UsesTests.cpp|#include \"tests/Helper.h\"\n|world/UsesTests.cpp: #include \"tests/Helper.h\"  (edge world -> tests): only tests, benchmarks and fuzz targets include test code"
    "sdk/ViaLinkedFolder.cpp|#include \"linked/Session.h\"\n|sdk/ViaLinkedFolder.cpp: #include \"linked/Session.h\" (session/Session.h)  (edge sdk -> session)"
    "sdk/ViaLinkedFile.cpp|#include \"sdk/Alias.h\"\n|sdk/ViaLinkedFile.cpp: #include \"sdk/Alias.h\" (session/Session.h)  (edge sdk -> session)"
    "foundation/BuildInfo.h.in|#include \"session/Session.h\"\n|foundation/BuildInfo.h.in: #include \"session/Session.h\"  (edge foundation -> session): foundation reaches up only"
    "sdk/UsesBuildInfo.cpp|#include \"foundation/BuildInfo.h\"\n|sdk/UsesBuildInfo.cpp: #include \"foundation/BuildInfo.h\" (foundation/BuildInfo.h.in)  (edge sdk -> foundation)"
    "world/Stamp.tmpl|#include \"session/Session.h\"\n|world/Stamp.tmpl: #include \"session/Session.h\"  (edge world -> session): not in VESSA_ALLOWED_EDGES"
    "sdk/UsesStamp.cpp|#include \"world/gen/Stamp.h\"\n|sdk/UsesStamp.cpp: #include \"world/gen/Stamp.h\" (world/Stamp.tmpl)  (edge sdk -> world)"
    "ui/CMakeLists.txt|target_precompile_headers(vessa_ui PRIVATE\n  <vector> <session/Session.h>)\n|ui/CMakeLists.txt: precompiled header <session/Session.h> (session/Session.h): a header forced into a target is included by no file the check reads"
    "navigation/CMakeLists.txt|target_compile_options(vessa_navigation PRIVATE -include session/Session.h)\n|navigation/CMakeLists.txt: -include session/Session.h (session/Session.h): a header forced into a target"
    "foundation/Digraph.h|%:include \"session/Session.h\"\n|foundation/Digraph.h: %:include \"session/Session.h\"  (edge foundation -> session)"
    "foundation/Codes.def|#include \"session/Session.h\"\n|foundation/Codes.def: #include \"session/Session.h\"  (edge foundation -> session)"
    "foundation/Rows.tbl|#include \"session/Session.h\"\n|foundation/Rows.tbl: #include \"session/Session.h\"  (edge foundation -> session)"
    "foundation/Marked.h|${bom}#include \"session/Session.h\"\n|foundation/Marked.h: #include \"session/Session.h\"  (edge foundation -> session)")
  file(WRITE "${bad}/app/Runner.h" "#pragma once\n")
  # The links and the files that only lead to a refused form: a folder and a file of the SDK standing for
  # the session's, the CMake file that configures the world's template, the header that names a fragment.
  file(CREATE_LINK "../session" "${bad}/sdk/linked" SYMBOLIC)
  file(CREATE_LINK "../session/Session.h" "${bad}/sdk/Alias.h" SYMBOLIC)
  file(WRITE "${bad}/world/CMakeLists.txt" "configure_file(Stamp.tmpl gen/Stamp.h @ONLY)\n")
  file(WRITE "${bad}/foundation/Rows.h" "#pragma once\n#include \"Rows.tbl\"\n")
  foreach(form IN LISTS forms)
    string(REGEX MATCH "^([^|]*)\\|([^|]*)\\|(.*)$" _ "${form}")
    file(WRITE "${bad}/${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}")
  endforeach()

  set(script "${CMAKE_CURRENT_LIST_FILE}")
  set(edges "-DALLOWED_EDGES=sdk -> platform/engine")
  set(reach "-DREACH_UP=foundation/AndroidCallbacks.cpp -> session")
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DROOT=${good}" "${edges}" "${reach}" -P "${script}"
    RESULT_VARIABLE good_rc OUTPUT_VARIABLE good_out ERROR_VARIABLE good_err)
  if(NOT good_rc EQUAL 0)
    message(FATAL_ERROR "A tree with only allowed edges must pass the check:\n${good_out}${good_err}")
  endif()

  execute_process(COMMAND "${CMAKE_COMMAND}" "-DROOT=${good}" "${edges},sdk -> platform/host" "${reach}"
    -P "${script}" RESULT_VARIABLE unused_rc OUTPUT_VARIABLE unused_out ERROR_VARIABLE unused_err)
  string(REGEX REPLACE "[ \t\n]+" " " unused_report "${unused_out}${unused_err}")
  string(FIND "${unused_report}" "no file uses (remove them): sdk -> platform/host" at)
  if(unused_rc EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "An allowed edge that no file uses must fail the check and be named:\n"
                        "${unused_out}${unused_err}")
  endif()

  execute_process(COMMAND "${CMAKE_COMMAND}" "-DROOT=${bad}" "${edges}" "${reach}" -P "${script}"
    RESULT_VARIABLE bad_rc OUTPUT_VARIABLE bad_out ERROR_VARIABLE bad_err)
  set(report "${bad_out}${bad_err}")
  if(bad_rc EQUAL 0)
    message(FATAL_ERROR "A tree with refused edges must fail the check:\n${report}")
  endif()
  # The message is wrapped at spaces: compare with white space folded.
  string(REGEX REPLACE "[ \t\n]+" " " folded "${report}")
  set(missing)
  set(count 0)
  foreach(form IN LISTS forms)
    string(REGEX MATCH "^([^|]*)\\|([^|]*)\\|(.*)$" _ "${form}")
    set(wanted "${CMAKE_MATCH_3}")
    string(REGEX REPLACE "[ \t\n]+" " " expected "${wanted}")
    string(FIND "${folded}" "${expected}" at)
    if(at EQUAL -1)
      list(APPEND missing "  ${wanted}")
    endif()
    math(EXPR count "${count} + 1")
  endforeach()
  if(missing)
    list(JOIN missing "\n" missing_text)
    message(FATAL_ERROR "Each refused spelling must be named with its file, include and edge; missing:\n"
                        "${missing_text}\n\nThe report:\n${report}")
  endif()
  foreach(allowed IN ITEMS "sdk/Frame.cpp:" "foundation/AndroidCallbacks.cpp:" "tests/Helper.h:" "app/Main.cpp:"
                           "<session/Session.h<" "<vector>" "world/CMakeLists.txt:" "foundation/Rows.h:")
    string(FIND "${report}" "${allowed}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "Only the refused includes may be reported (\"${allowed}\"):\n${report}")
    endif()
  endforeach()
  message(STATUS "The check passes the allowed tree and refuses all ${count} spellings in the other one with:\n"
                 "${report}")
endfunction()

if(DEFINED SELFTEST)
  vessa_selftest("${SELFTEST}")
elseif(DEFINED ROOT)
  vessa_check_folder_edges("${ROOT}")
else()
  message(FATAL_ERROR "Give -DROOT=<source tree> or -DSELFTEST=<scratch folder>")
endif()
