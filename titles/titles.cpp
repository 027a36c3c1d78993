// titles.cpp -- placeholder until the title screens are built.
#include "titles/titles.h"

namespace titles {
void ShowTextTitle() {}
void ShowGraphicTitle() {}
}  // namespace titles
