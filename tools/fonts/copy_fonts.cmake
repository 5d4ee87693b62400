# Copies the game's fonts (DejaVu, Debian fonts-dejavu-core) and their licence
# into the asset folder, with a manifest.
#   cmake -DREGULAR= -DBOLD= -DLICENSE= -DOUT_DIR= -P copy_fonts.cmake
cmake_minimum_required(VERSION 3.25)  # list() keeps empty entries (CMP0007)
file(MAKE_DIRECTORY "${OUT_DIR}")
file(COPY_FILE "${REGULAR}" "${OUT_DIR}/DejaVuSans.ttf")
file(COPY_FILE "${BOLD}" "${OUT_DIR}/DejaVuSans-Bold.ttf")
file(COPY_FILE "${LICENSE}" "${OUT_DIR}/LICENSE-DejaVu.txt")
file(WRITE "${OUT_DIR}/manifest.txt" "DejaVuSans.ttf\nDejaVuSans-Bold.ttf\n")
