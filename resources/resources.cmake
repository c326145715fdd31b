# The drawings (SVG) of the model pictures and the icon. At build time they are rendered
# into raw images that the ui library compiles in as Qt resources, ":/models/00.argb" ...
# ":/models/11@2x.argb" and ":/icon-16.argb" ... ":/icon-64.argb".
set(MIRELDA_MODEL_DRAWINGS
    models/00.svg models/01.svg models/02.svg models/03.svg models/04.svg models/05.svg
    models/06.svg models/07.svg models/08.svg models/09.svg models/10.svg models/11.svg
)
set(MIRELDA_ICON_DRAWING icon.svg)
