// The asset tool's art table, compiled into the tests so the generated atlases are checked against
// the table itself rather than against whatever the tool happened to write.
#include "tools/make_assets/art_table.cpp"
