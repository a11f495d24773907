# Reading NEWS: one entry per release, the newest first, each headed
# "growth <version> (<yyyy-mm-dd>)" and followed by its items.

set(GROWTH_NEWS_HEADING "^growth ([^ ]+) \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)$")

# Seconds since 1970 at the start of the given day, UTC (Howard Hinnant's
# days_from_civil), so that a release date can be written in any format
# without the clock of the build.
function(growth_epoch_of_day out year month day)
  math(EXPR y "${year}")
  math(EXPR m "${month}")
  math(EXPR d "${day}")
  if(m LESS_EQUAL 2)
    math(EXPR y "${y} - 1")
    math(EXPR doy "(153 * (${m} + 9) + 2) / 5 + ${d} - 1")
  else()
    math(EXPR doy "(153 * (${m} - 3) + 2) / 5 + ${d} - 1")
  endif()
  math(EXPR era "${y} / 400")
  math(EXPR yoe "${y} - ${era} * 400")
  math(EXPR doe "${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100 + ${doy}")
  math(EXPR epoch "(${era} * 146097 + ${doe} - 719468) * 86400")
  set(${out} ${epoch} PARENT_SCOPE)
endfunction()

# A moment given in seconds since 1970, formatted by string(TIMESTAMP) in UTC.
function(growth_format_epoch out epoch format)
  set(saved "$ENV{SOURCE_DATE_EPOCH}")
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
  string(TIMESTAMP text "${format}" UTC)
  set(ENV{SOURCE_DATE_EPOCH} "${saved}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
