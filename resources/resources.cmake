# The drawings (SVG) of the model pictures and the icon. At build time they are rendered
# into raw images that the ui library compiles in as Qt resources, ":/models/<picture>.argb"
# and ":/models/<picture>@2x.argb" for every row of the model table, and ":/icon-16.argb" ...
# ":/icon-64.argb".
#
# Each row of the model table (calc/ModelTable.cpp) names its picture last, so the drawings
# are the table's: a row without its drawing stops the configure step (ui/), and a drawing no
# row names is not compiled in.
set(model_table ${PROJECT_SOURCE_DIR}/calc/ModelTable.cpp)
file(STRINGS ${model_table} model_rows REGEX "^ *{\".*, \"[a-z0-9-]+\"},$")
set(MIRELDA_MODEL_DRAWINGS)
foreach(row IN LISTS model_rows)
    string(REGEX MATCH "\"([a-z0-9-]+)\"},$" picture "${row}")
    list(APPEND MIRELDA_MODEL_DRAWINGS models/${CMAKE_MATCH_1}.svg)
endforeach()
list(LENGTH MIRELDA_MODEL_DRAWINGS model_count)
file(STRINGS ${PROJECT_SOURCE_DIR}/calc/ModelTable.h count_line REGEX "kModelCount = [0-9]+;")
string(REGEX MATCH "[0-9]+" table_count "${count_line}")
if(NOT model_count EQUAL table_count)
    message(FATAL_ERROR "calc/ModelTable.cpp: ${model_count} pictures read from the model "
        "table, which has ${table_count} rows; each row ends in its picture's name")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${model_table}
    ${PROJECT_SOURCE_DIR}/calc/ModelTable.h)
set(MIRELDA_ICON_DRAWING icon.svg)
