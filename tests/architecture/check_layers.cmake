# Checks that no source file includes a header of a layer it may not depend on, and names each
# include that does: `cmake -DSOURCE_DIR=<src> -P check_layers.cmake`.
#
# The folders under src/ are the layers, lowest first:
#   platform/<part>         the host side: may include other platform parts only; the parts that
#                           need no widgets never include ui/ or window/, and ui/colour/ includes
#                           nothing but itself
#   core/                   errors, utilities, route names; core/services/ adds the desktop
#                           services over the platform (only services include services)
#   features/<f>/domain     entities and use cases: core (not its services), the platform's
#                           support, state and time, and any feature's domain
#   features/<f>/data       its own domain and data, other features' domain, core (not its
#                           services), the platform's storage
#   features/<f>/presentation  its own domain and presentation, other features' domain, core,
#                           the whole platform
#   features/<f>/di         everything of its own feature, other features' domain, core, the
#                           platform
#   remote/                 the remote control (the timer on the bus, the command line): core,
#                           any feature's domain, data and presentation, the platform; no feature
#                           includes it, and it includes nothing of app/
#   app/, main.cpp          everything
# No feature includes another's data or presentation: what two features share is in a domain or in
# core, and what ties their screens and stores together is done in app/.
# The desktop's back-ends (the platform's qt_*, qsettings_*, freedesktop_*, dbus_*, shared_*, pulse_*,
# xsync_*, wayland_*, chosen_* and decoded_* headers) are chosen in app/ alone: core and the
# features see only the platform's interfaces.
# The linking of the CMake targets follows the same order; this check also catches the includes
# of headers that need nothing linked.
cmake_minimum_required(VERSION 3.25)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "check_layers: SOURCE_DIR names the folder to check")
endif()
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)

# The layer of a path below src/: platform:<part>, core, core:services, feature:<name>:<layer>,
# remote, app, main, or none (a file of no layer, left alone).
function(layer_of path out)
  if(path MATCHES "^main\\.cpp$")
    set(layer "main")
  elseif(path MATCHES "^app/")
    set(layer "app")
  elseif(path MATCHES "^remote/")
    set(layer "remote")
  elseif(path MATCHES "^core/services/")
    set(layer "core:services")
  elseif(path MATCHES "^core/")
    set(layer "core")
  elseif(path MATCHES "^features/([^/]+)/(domain|data|presentation|di)/")
    set(layer "feature:${CMAKE_MATCH_1}:${CMAKE_MATCH_2}")
  elseif(path MATCHES "^platform/ui/colour/")
    set(layer "platform:colour")
  elseif(path MATCHES "^platform/([^/]+)/")
    set(layer "platform:${CMAKE_MATCH_1}")
  else()
    set(layer "none")
  endif()
  set(${out} "${layer}" PARENT_SCOPE)
endfunction()

# Sets `out` to the reason `from` may not include `to` (the header `included`), or to nothing when
# it may.
function(forbidden from to included out)
  set(reason "")
  get_filename_component(header "${included}" NAME)
  if(from MATCHES "^(core|feature:)" AND to MATCHES "^platform:"
     AND header MATCHES "^(qt|qsettings|freedesktop|dbus|shared|pulse|decoded|xsync|wayland|chosen)_")
    set(reason "core and the features use the platform's interfaces, and only app/ picks a back-end")
  elseif(from STREQUAL "none" OR to STREQUAL "none" OR from STREQUAL "main")
    # Nothing to say.
  elseif(to STREQUAL "main")
    set(reason "nothing includes the program's entry")
  elseif(from STREQUAL "app")
    # The frame and the composition root see everything.
  elseif(to STREQUAL "app")
    set(reason "only the program's entry includes the frame")
  elseif(to STREQUAL "remote" AND NOT from STREQUAL "remote")
    set(reason "only the frame and the program's entry include the remote control")
  elseif(from STREQUAL "remote")
    if(to MATCHES "^feature:[^:]+:di$")
      set(reason "the remote control includes no feature's registrations")
    endif()
  elseif(from MATCHES "^platform:(.*)$")
    set(part "${CMAKE_MATCH_1}")
    if(NOT to MATCHES "^platform:")
      set(reason "the platform includes nothing of core, features or app")
    elseif(part STREQUAL "colour" AND NOT to STREQUAL "platform:colour")
      set(reason "the colour scheme is plain C++ and includes only itself")
    elseif(NOT part MATCHES "^(ui|window|colour)$" AND to MATCHES "^platform:(ui|window|colour)$")
      set(reason "a platform part without widgets includes no widget code")
    endif()
  elseif(from MATCHES "^core")
    if(to MATCHES "^feature:")
      set(reason "core includes no feature")
    elseif(to STREQUAL "core:services" AND NOT from STREQUAL "core:services")
      set(reason "only the services include the services")
    endif()
  elseif(from MATCHES "^feature:([^:]+):(.*)$")
    set(feature "${CMAKE_MATCH_1}")
    set(layer "${CMAKE_MATCH_2}")
    if(to MATCHES "^feature:([^:]+):(.*)$")
      if(CMAKE_MATCH_1 STREQUAL feature)
        set(own TRUE)
      else()
        set(own FALSE)
      endif()
      set(target_feature "${CMAKE_MATCH_1}")
      set(target_layer "${CMAKE_MATCH_2}")
      if(layer STREQUAL "domain")
        set(allowed "domain")
      elseif(layer STREQUAL "data")
        set(allowed "domain")
        if(own)
          list(APPEND allowed "data")
        endif()
      elseif(layer STREQUAL "presentation")
        set(allowed "domain")
        if(own)
          list(APPEND allowed "presentation")
        endif()
      else()
        set(allowed "domain")
        if(own)
          list(APPEND allowed "data;presentation;di")
        endif()
      endif()
      if(NOT own AND target_layer MATCHES "^(data|presentation)$")
        set(reason "a feature includes no ${target_layer} of another feature (${target_feature})")
      elseif(NOT target_layer IN_LIST allowed)
        set(reason "a feature's ${layer} includes no ${target_layer} of ${target_feature}")
      endif()
    elseif(to STREQUAL "core:services" AND layer MATCHES "^(domain|data)$")
      set(reason "a feature's ${layer} reaches no desktop service")
    elseif(to MATCHES "^platform:(.*)$")
      set(part "${CMAKE_MATCH_1}")
      if(layer STREQUAL "domain" AND NOT part MATCHES "^(support|state|time)$")
        set(reason "a feature's domain uses only the platform's support, state and time")
      elseif(layer STREQUAL "data" AND NOT part MATCHES "^(support|state|time|prefs|locator)$")
        set(reason "a feature's data uses only the platform's storage, support, state and time")
      endif()
    endif()
  endif()
  set(${out} "${reason}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
list(SORT files)
set(crossings 0)
foreach(file IN LISTS files)
  layer_of("${file}" from)
  file(STRINGS "${SOURCE_DIR}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "\"([^\"]+)\"")
      continue()
    endif()
    set(included "${CMAKE_MATCH_1}")
    layer_of("${included}" to)
    forbidden("${from}" "${to}" "${included}" reason)
    if(reason)
      message("${file}: #include \"${included}\": ${reason}")
      math(EXPR crossings "${crossings} + 1")
    endif()
  endforeach()
endforeach()

list(LENGTH files checked)
if(checked EQUAL 0)
  message(FATAL_ERROR "no source files under ${SOURCE_DIR}: nothing was checked")
endif()
if(crossings GREATER 0)
  message(FATAL_ERROR "${crossings} include(s) cross a layer the wrong way")
endif()
message("layers: ${checked} files checked, no include crosses a layer the wrong way")
