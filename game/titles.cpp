// titles.cpp -- the text-mode title and the graphics title, shown once before the first level.
#include "game/titles.h"

#include <string>
#include <string_view>

#include "game/state.h"
#include "services/crt.h"
#include "services/graph.h"
#include "shapes/shapes.h"

namespace titles {

namespace {

// Code page 437 box characters.
constexpr char kFull = '\xDB';
constexpr char kUpperHalf = '\xDF';
constexpr char kLowerHalf = '\xDC';

// Row 1 must stay shorter than 80 characters: a full row would wrap and WriteLn would skip row 2.
constexpr std::string_view kCredit = "(c) 1995 Studio Glebina";
// Written from column 18 inside the red box, whose right wall stands in column 79.
constexpr std::string_view kMakerStatement =
    "Gre stworzylo Studio Glebina. Wszelkie prawa zastrzezone.";
static_assert(30 + 20 + 4 + kCredit.size() < 80);
static_assert(18 + kMakerStatement.size() - 1 < 79);

std::string Alternating(char first, char second) {
  std::string row;
  for (int i = 0; i < 40; ++i) {
    row += first;
    row += second;
  }
  return row;
}

std::string BoxRow(char inside) {
  std::string row = " ";
  row += kFull;
  row.append(76, inside);
  row += kFull;
  row += ' ';
  return row;
}

}  // namespace

void ShowTextTitle() {
  ClrScr();
  TextBackground(2);
  TextColor(15);
  WriteLn(std::string(30, ' ') + "KORALIMBUS 2 ver.1.0" + std::string(4, ' ') + std::string(kCredit));

  TextBackground(0);
  GotoXY(1, 4);
  TextColor(14);
  Write(Alternating('/', '\\'));  // 80 characters: the cursor wraps to row 5

  TextColor(4);
  Write(BoxRow(kUpperHalf));
  Write(BoxRow(' '));
  Write(BoxRow(kLowerHalf));

  TextColor(2);
  GotoXY(18, 6);
  Write(kMakerStatement);

  TextColor(14);
  GotoXY(1, 8);
  Write(Alternating('\\', '/'));

  Delay(100);
  TextColor(143);
  GotoXY(35, 24);
  WriteLn("- ENTER -");

  // White on black, no blink: typed keys echo in it, and the loss screen inherits it.
  TextColor(15);
  ReadLn();
}

void ShowGraphicTitle() {
  // Detection: the driver and mode found stay in graphDriver and graphMode for the game's opening.
  InitGraph(game::graphDriver, game::graphMode, "drivers\\");
  // Without a driver this first drawing call ends the program with the graphics error message.
  FillBox(0, 0, 650, 500, 1, 1, 15);
  Rectangle(10, 10, 625, 465);  // in the white that FillBox's outline left current
  DrawLabel(270, 60, 15, 10, 13, "2");
  DrawLabel(180, 200, 14, 1, 6, "KORALIMBUS");
  // Any key; an extended key's scan code stays queued for the first frame of level 1.
  (void)ReadKey();
  CloseGraph();
}

}  // namespace titles
