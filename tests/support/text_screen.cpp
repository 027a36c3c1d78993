// text_screen.cpp -- the text screen as the tests read it.
#include "support/text_screen.h"

#include "services/crt.h"

namespace kortest {

std::string TextRow(int row) {
  std::string s;
  const crt::Cell* cells = crt::Cells() + static_cast<size_t>(row - 1) * crt::kColumns;
  for (int c = 0; c < crt::kColumns; ++c) s += static_cast<char>(cells[c].ch);
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

}  // namespace kortest
