# The folder-to-folder include edges of the repository, and the check that no other edge exists.
#
#   cmake -DROOT=<source tree> -P FolderEdges.cmake       checks the tree; fails naming every new edge
#   cmake -DSELFTEST=<scratch folder> -P FolderEdges.cmake builds two small trees there and shows that the
#                                                          check passes an allowed edge and refuses others
#
# A folder is platform/<layer>, standins/<kind>, sdk/samples, sdk, or a top folder (foundation, session,
# world, navigation, recognition, ui, app, tools, tests, bench). An include names a folder when its path starts
# with one ("platform/io/Json.h"); an include without a folder is the including file's own folder. Adding an
# edge is a reviewed change: it is added to VESSA_ALLOWED_EDGES below, and the rules under it cannot be
# listed away.
cmake_minimum_required(VERSION 3.25)

set(VESSA_SYSTEM_FOLDERS foundation session world navigation recognition ui)
set(VESSA_TOP_FOLDERS platform standins sdk ${VESSA_SYSTEM_FOLDERS} app tools tests bench)

# from -> to. "tests" and "bench" may include every folder.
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
  "sdk/samples -> platform/io"
  "sdk/samples -> platform/render"
  "sdk/samples -> platform/ui"
  "sdk/samples -> sdk"
  "foundation -> platform/engine"
  "foundation -> platform/host"
  "foundation -> platform/io"
  "foundation -> platform/render"
  "foundation -> platform/ui"
  "foundation -> sdk"
  "foundation -> sdk/samples"
  "session -> platform/engine"
  "session -> platform/io"
  "session -> platform/native"
  "session -> platform/render"
  "session -> platform/ui"
  "session -> sdk"
  "session -> sdk/samples"
  "session -> foundation"
  "session -> world"
  "session -> navigation"
  "session -> recognition"
  "session -> ui"
  "world -> platform/engine"
  "world -> platform/io"
  "world -> platform/media"
  "world -> platform/physics"
  "world -> platform/render"
  "world -> platform/ui"
  "world -> sdk"
  "world -> foundation"
  "world -> recognition"
  # The content behaviours read the session manager's camera and status (the billboard, the demonstration shot).
  "world -> session"
  "world -> ui"
  "world -> session"
  "navigation -> platform/engine"
  "navigation -> platform/io"
  "navigation -> foundation"
  "navigation -> ui"
  "navigation -> platform/physics"
  "navigation -> platform/render"
  "navigation -> session"
  "navigation -> world"
  "navigation -> platform/ui"
  "recognition -> platform/engine"
  "recognition -> foundation"
  "recognition -> platform/render"
  "recognition -> ui"
  "recognition -> world"
  "recognition -> platform/io"
  "recognition -> platform/render"
  "recognition -> sdk"
  "recognition -> session"
  # The 2D detector's and the occlusion library's bindings reach their native libraries; 3D recognition
  # animates the main screen's waiting sign.
  "recognition -> platform/native"
  "recognition -> ui"
  "recognition -> platform/ui"
  "ui -> platform/engine"
  "ui -> platform/physics"
  "ui -> platform/render"
  "ui -> platform/ui"
  "ui -> foundation"
  "ui -> session"
  "ui -> world"
  "ui -> sdk"
  "ui -> recognition"
  "ui -> platform/io"
  "ui -> navigation"
  "ui -> platform/media"
  "standins/trevane -> platform/native"
  # The engine streams its camera picture into the app's camera texture: the process's shared GPU memory.
  "standins/trevane -> platform/render"
  "standins/vision -> platform/native"
  "standins/host -> platform/host"
  "standins/host -> platform/io"
  "standins/cloud -> platform/io"
  "standins/cloud -> standins/trevane"
  "tools -> platform/io"
  # The site tool writes the recognition files in the formats of the engine stand-in's object database and
  # class colours.
  "tools -> standins/trevane"
  "app -> platform/engine"
  "app -> platform/io"
  "app -> platform/render"
  "app -> platform/ui"
  "app -> sdk"
  "app -> foundation"
  "app -> session"
  "app -> world"
  "app -> navigation"
  "app -> recognition"
  "app -> ui"
  "app -> standins/cloud"
  "app -> standins/host"
  "app -> standins/trevane"
  "app -> tools")

# Foundation reaches up to the folders above it only from these .cpp files, each for the calls it is named
# for: the dispatch of the host's callbacks, and the few named calls of the model manager, the cloud service
# API, the preference manager and the API provider. file -> folders it may reach up to.
set(VESSA_FOUNDATION_REACH_UP
  "foundation/AndroidCallbacks.cpp -> navigation session ui world"
  "foundation/AndroidModelManager.cpp -> session"
  "foundation/CloudServiceApi.cpp -> world"
  "foundation/PreferenceManager.cpp -> ui world"
  "foundation/VxApiProvider.cpp -> session")

# The folder of a repository-relative path, or "" when it is in none of the checked folders.
function(vessa_folder_of path out)
  string(REPLACE "\\" "/" path "${path}")
  string(REGEX REPLACE "^\\./" "" path "${path}")
  string(REPLACE "/" ";" parts "${path}")
  list(LENGTH parts n)
  list(GET parts 0 top)
  set(folder "")
  if(top STREQUAL "platform" OR top STREQUAL "standins")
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
      endif()
    endif()
  elseif(top IN_LIST VESSA_TOP_FOLDERS AND n GREATER 1)
    set(folder "${top}")
  endif()
  set(${out} "${folder}" PARENT_SCOPE)
endfunction()

# The reason an edge is refused whatever the list says, or "".
function(vessa_rule_refusal from to file out)
  set(reason "")
  set(to_system FALSE)
  if(to IN_LIST VESSA_SYSTEM_FOLDERS)
    set(to_system TRUE)
  endif()
  if(from MATCHES "^(platform/|sdk)" AND (to_system OR to MATCHES "^(app|tools|tests|bench)$"))
    set(reason "the platform and the SDK never include the system's folders (or anything above them)")
  elseif(from MATCHES "^standins/" AND (to_system OR to MATCHES "^(sdk|sdk/samples|app|tools|tests|bench)$"))
    set(reason "a stand-in never includes the system")
  elseif((from IN_LIST VESSA_SYSTEM_FOLDERS OR from MATCHES "^sdk") AND to MATCHES "^standins/")
    set(reason "system code never includes a stand-in; it reaches them as it would on the phone")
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

# Checks every source file under root; fails with one line per refused include and the allowed lists.
function(vessa_check_folder_edges root)
  set(globs)
  foreach(top IN LISTS VESSA_TOP_FOLDERS)
    foreach(ext h hpp cpp cc c inl)
      list(APPEND globs "${root}/${top}/*.${ext}")
    endforeach()
  endforeach()
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${root}" ${globs})
  list(SORT files)
  set(refused)
  set(checked 0)
  foreach(file IN LISTS files)
    if(file MATCHES "^build/")
      continue()
    endif()
    vessa_folder_of("${file}" from)
    if(from STREQUAL "")
      continue()
    endif()
    math(EXPR checked "${checked} + 1")
    file(STRINGS "${root}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line IN LISTS lines)
      if(NOT line MATCHES "#[ \t]*include[ \t]*([\"<])([^\">]+)[\">]")
        continue()
      endif()
      set(quote "${CMAKE_MATCH_1}")
      set(include "${CMAKE_MATCH_2}")
      if(NOT include MATCHES "/")
        continue()  # the including file's own folder
      endif()
      string(REGEX MATCH "^[^/]+" first "${include}")
      if(NOT first IN_LIST VESSA_TOP_FOLDERS)
        continue()  # an outside library's header
      endif()
      if(quote STREQUAL "<" AND NOT EXISTS "${root}/${include}")
        continue()  # a system header that happens to share a folder name
      endif()
      vessa_folder_of("${include}" to)
      if(to STREQUAL "" OR to STREQUAL from)
        continue()
      endif()
      set(edge "${from} -> ${to}")
      vessa_rule_refusal("${from}" "${to}" "${file}" reason)
      # Foundation's reach up is decided by VESSA_FOUNDATION_REACH_UP alone; tests and bench reach everything.
      set(listed_elsewhere FALSE)
      if(from MATCHES "^(tests|bench)$" OR (from STREQUAL "foundation" AND to IN_LIST VESSA_SYSTEM_FOLDERS))
        set(listed_elsewhere TRUE)
      endif()
      if(reason STREQUAL "" AND NOT listed_elsewhere AND NOT edge IN_LIST VESSA_ALLOWED_EDGES)
        set(reason "not in VESSA_ALLOWED_EDGES")
      endif()
      if(NOT reason STREQUAL "")
        list(APPEND refused "  ${file}: #include ${quote}${include}${quote}  (edge ${edge}): ${reason}")
      endif()
    endforeach()
  endforeach()
  if(checked EQUAL 0)
    message(FATAL_ERROR "No source files found under ${root}: nothing was checked")
  endif()
  if(refused)
    list(JOIN refused "\n" refused_text)
    list(JOIN VESSA_ALLOWED_EDGES "\n  " allowed_text)
    list(JOIN VESSA_FOUNDATION_REACH_UP "\n  " reach_text)
    message(FATAL_ERROR
      "Folder-to-folder include edges that are not allowed:\n${refused_text}\n\n"
      "Allowed edges (tests and bench may include every folder):\n  ${allowed_text}\n\n"
      "Foundation reaches up only from these .cpp files, to these folders:\n  ${reach_text}\n\n"
      "Adding an edge is a reviewed change: list it in tests/layering/FolderEdges.cmake.")
  endif()
  message(STATUS "${checked} files checked: every include edge is allowed")
endfunction()

# Two small trees: one with only allowed edges (the check passes) and one that adds refused edges (the check
# fails and names each refused include, and only those).
function(vessa_selftest scratch)
  set(good "${scratch}/allowed")
  set(bad "${scratch}/refused")
  file(REMOVE_RECURSE "${good}" "${bad}")
  foreach(tree IN ITEMS "${good}" "${bad}")
    file(WRITE "${tree}/platform/engine/Clock.h" "#pragma once\n")
    file(WRITE "${tree}/session/Session.h" "#pragma once\n")
    file(WRITE "${tree}/sdk/Frame.cpp" "#include \"sdk/Frame.h\"\n#include \"platform/engine/Clock.h\"\n")
    file(WRITE "${tree}/foundation/AndroidCallbacks.cpp" "#include <vector>\n#include \"session/Session.h\"\n")
  endforeach()
  file(WRITE "${bad}/foundation/Notice.h" "#pragma once\n#include \"session/Session.h\"\n")
  file(WRITE "${bad}/sdk/Peek.cpp" "#include \"foundation/Notice.h\"\n")
  file(WRITE "${bad}/world/Place.cpp" "#include \"app/Runner.h\"\n")

  set(script "${CMAKE_CURRENT_LIST_FILE}")
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DROOT=${good}" -P "${script}"
    RESULT_VARIABLE good_rc OUTPUT_VARIABLE good_out ERROR_VARIABLE good_err)
  if(NOT good_rc EQUAL 0)
    message(FATAL_ERROR "A tree with only allowed edges must pass the check:\n${good_out}${good_err}")
  endif()

  execute_process(COMMAND "${CMAKE_COMMAND}" "-DROOT=${bad}" -P "${script}"
    RESULT_VARIABLE bad_rc OUTPUT_VARIABLE bad_out ERROR_VARIABLE bad_err)
  set(report "${bad_out}${bad_err}")
  if(bad_rc EQUAL 0)
    message(FATAL_ERROR "A tree with refused edges must fail the check:\n${report}")
  endif()
  set(expected
    "foundation/Notice.h: #include \"session/Session.h\"  (edge foundation -> session)"
    "sdk/Peek.cpp: #include \"foundation/Notice.h\"  (edge sdk -> foundation)"
    "world/Place.cpp: #include \"app/Runner.h\"  (edge world -> app): not in VESSA_ALLOWED_EDGES"
    "Allowed edges"
    "sdk -> platform/engine"
    "foundation/AndroidCallbacks.cpp -> navigation session ui world")
  foreach(text IN LISTS expected)
    string(FIND "${report}" "${text}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "The failure message must name the file, the include and the edge (missing "
                          "\"${text}\"):\n${report}")
    endif()
  endforeach()
  foreach(allowed IN ITEMS "sdk/Frame.cpp:" "foundation/AndroidCallbacks.cpp:")
    string(FIND "${report}" "${allowed}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "An allowed include must not be reported (\"${allowed}\"):\n${report}")
    endif()
  endforeach()
  message(STATUS "The check passes the allowed tree and refuses the other one with:\n${report}")
endfunction()

if(DEFINED SELFTEST)
  vessa_selftest("${SELFTEST}")
elseif(DEFINED ROOT)
  vessa_check_folder_edges("${ROOT}")
else()
  message(FATAL_ERROR "Give -DROOT=<source tree> or -DSELFTEST=<scratch folder>")
endif()
