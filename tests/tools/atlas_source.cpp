// The asset tool's atlas writer, compiled into the tests so its PNGs are checked against what the game
// reads.
#include "tools/make_assets/atlas.cpp"
