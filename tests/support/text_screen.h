// text_screen.h -- the text screen as the tests read it.
#pragma once
#include <string>

namespace kortest {

// The characters of text row `row` (1 to 25), trailing blanks dropped: "" for an empty row.
std::string TextRow(int row);

}  // namespace kortest
