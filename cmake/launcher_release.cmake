# The release this tree builds, from the top entry of packaging/changelog,
# where each release is written down once:
#   LAUNCHER_RELEASE_VERSION  1.0.0
#   LAUNCHER_RELEASE_YEAR     the year of the entry's date
#   LAUNCHER_RELEASE_EPOCH    the entry's date in seconds since 1970 (UTC),
#                             the time stamp of every file a build makes
# Parsed here rather than by date(1) or dpkg-parsechangelog, so that a
# native Windows build reads it the same way.
function(launcher_read_release changelog)
  file(STRINGS ${changelog} top LIMIT_COUNT 1)
  if(NOT top MATCHES "^gladmere-launcher \\(([0-9]+\\.[0-9]+\\.[0-9]+)\\)")
    message(FATAL_ERROR "${changelog} does not begin with a release (x.y.z): ${top}")
  endif()
  set(version ${CMAKE_MATCH_1})

  # The entry's trailer line: " -- Name <address>  Tue, 15 Dec 2026 12:00:00 +0000".
  file(STRINGS ${changelog} trailers REGEX "^ -- ")
  list(GET trailers 0 trailer)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  if(NOT trailer MATCHES
     ">  [A-Z][a-z][a-z], ([0-9]?[0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ([0-9][0-9]):([0-9][0-9]):([0-9][0-9]) ([+-])([0-9][0-9])([0-9][0-9])$")
    message(FATAL_ERROR "${changelog}: the top entry's date is not in the form of date -R: ${trailer}")
  endif()
  set(day ${CMAKE_MATCH_1})
  list(FIND months ${CMAKE_MATCH_2} month)
  set(year ${CMAKE_MATCH_3})
  set(zone_sign ${CMAKE_MATCH_7})
  set(hour ${CMAKE_MATCH_4})
  set(minute ${CMAKE_MATCH_5})
  set(second ${CMAKE_MATCH_6})
  set(zone_hours ${CMAKE_MATCH_8})
  set(zone_minutes ${CMAKE_MATCH_9})
  # math() would read a leading 0 as an octal prefix.
  foreach(part day hour minute second zone_hours zone_minutes)
    string(REGEX REPLACE "^0([0-9])$" "\\1" ${part} "${${part}}")
  endforeach()
  if(month LESS 0)
    message(FATAL_ERROR "${changelog}: unknown month in ${trailer}")
  endif()

  # Days since 1970-01-01 of a date in the proleptic Gregorian calendar,
  # counted from a year that begins in March (the leap day comes last).
  math(EXPR m "${month} + 1")
  set(y ${year})
  if(m LESS_EQUAL 2)
    math(EXPR y "${y} - 1")
    math(EXPR shifted_month "${m} + 9")
  else()
    math(EXPR shifted_month "${m} - 3")
  endif()
  math(EXPR era "${y} / 400")
  math(EXPR year_of_era "${y} - ${era} * 400")
  math(EXPR day_of_year "(153 * ${shifted_month} + 2) / 5 + ${day} - 1")
  math(EXPR day_of_era "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
  math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")
  # The local time minus its offset from UTC.
  math(EXPR offset "${zone_hours} * 3600 + ${zone_minutes} * 60")
  if(zone_sign STREQUAL "-")
    math(EXPR offset "-${offset}")
  endif()
  math(EXPR epoch "${days} * 86400 + ${hour} * 3600 + ${minute} * 60 + ${second} - ${offset}")

  set(LAUNCHER_RELEASE_VERSION ${version} PARENT_SCOPE)
  set(LAUNCHER_RELEASE_YEAR ${year} PARENT_SCOPE)
  set(LAUNCHER_RELEASE_EPOCH ${epoch} PARENT_SCOPE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
endfunction()

# Writes the header that res/launcher.rc includes for the version resource:
# the release's version, and the copyright line of LICENSE.
function(launcher_version_header source_dir header)
  launcher_read_release(${source_dir}/packaging/changelog)
  file(STRINGS ${source_dir}/LICENSE copyright REGEX "^Copyright " LIMIT_COUNT 1)
  if(NOT copyright OR copyright MATCHES "\"")
    message(FATAL_ERROR "${source_dir}/LICENSE: no copyright line fit for a resource: ${copyright}")
  endif()
  # Windows' binary version has four numbers.
  string(REPLACE "." "," version_numbers "${LAUNCHER_RELEASE_VERSION},0")
  set(version_text ${LAUNCHER_RELEASE_VERSION})
  configure_file(${source_dir}/res/launcher_version.h.in ${header} @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source_dir}/LICENSE)
endfunction()
