# Pictures compiled into the program, relative to this folder; the ui library adds them
# as Qt resources, so they are found as ":/models/00.svg" ... ":/icon.svg".
set(MIRELDA_RESOURCE_FILES
    models/00.svg
    models/01.svg
    models/02.svg
    models/03.svg
    models/04.svg
    models/05.svg
    models/06.svg
    models/07.svg
    models/08.svg
    models/09.svg
    models/10.svg
    models/11.svg
    icon.svg
)
