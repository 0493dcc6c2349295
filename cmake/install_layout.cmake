# Where an installation puts things: the Debian games layout. The game finds its data folder from
# its own executable through TRAPFALL_DATA_FROM_BIN, so the installed tree can live under any prefix.
set(TRAPFALL_INSTALL_BINDIR games CACHE STRING "Executables, below the install prefix")
set(TRAPFALL_INSTALL_DATADIR share/games/trapfall CACHE STRING "The game's data folder, below the install prefix")
set(TRAPFALL_SYSTEM_FONT_DIR /usr/share/fonts/truetype/dejavu CACHE PATH
    "The system's DejaVu folder: read in development, copied into the data folder on install")
file(RELATIVE_PATH TRAPFALL_DATA_FROM_BIN /prefix/${TRAPFALL_INSTALL_BINDIR} /prefix/${TRAPFALL_INSTALL_DATADIR})
