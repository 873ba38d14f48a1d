// The help: three pages of text on their own screen, each ended by a key or a click, after
// which the board is back exactly as it was. In colour mode the pages go to display page 1 and
// the board on page 0 is never touched; in two-colour mode the whole screen is saved and put
// back.
#include "game/Game.h"

namespace pentoro {

namespace {

constexpr int kKeep = -1;  // no colour change: the colour in force stays

struct HelpPiece {
  int color = kKeep;
  const char* words = nullptr;
};

// One line of a page: its pieces follow each other and the last one ends the line; then_color,
// when given, is set after the line and stays for the lines that set none of their own.
struct HelpLine {
  int row;
  int column;
  HelpPiece pieces[5];
  int then_color = kKeep;
};

constexpr HelpLine kPage1[] = {
    {2, 5, {{13, "Key functions"}}},
    {2, 65, {{11, "HELP p1"}}},
    {4, 5, {{15, "R"}, {2, "oll "}}, 7},
    {5, 5, {{kKeep, "Roll the dice, 3 rolls per player per round, 13 rounds per game. "}}},
    {7, 5, {{15, "#"}, {2, "disc"}}, 7},
    {8, 5, {{kKeep, "Number keys 1-5 to discard dice, press the position"}}},
    {9, 5, {{kKeep, "of the die to discard, press again to cancel.  "}}},
    {11, 5, {{15, "S"}, {2, "core"}}, 7},
    {12,
     5,
     {{kKeep, "Score when finished rolling, press"}, {15, " S"}, {7, " then a score code."}}},
    {13, 5, {{kKeep, "Score codes are the bright keys on on the score card, "}}},
    {14,
     5,
     {{kKeep, "for example pressing "},
      {15, "T"},
      {7, " would score "},
      {15, "T"},
      {2, "hree of a kind."}}},
    {16, 5, {{15, "N"}, {2, "ext"}}, 7},
    {17, 5, {{kKeep, "Next player or round, press when finished with your turn."}}},
    {19, 5, {{15, "U"}, {2, "ndo"}}, 7},
    {20, 5, {{kKeep, "Undo last score or cancel discards,"}}},
    {21, 5, {{kKeep, "press when you make a mistake."}}},
    {23, 5, {{15, "Press any key..."}}},
};

constexpr HelpLine kPage2[] = {
    {3, 5, {{13, "Key Functions"}}},
    {2, 65, {{11, "HELP p2"}}},
    {5, 5, {{15, "F1"}, {7, " help, this screen."}}},
    {6, 5, {{15, "F2"}, {7, " sound on or off."}}},
    {7, 5, {{15, "F3"}, {7, " adjust speed when computer plays."}}},
    {8, 5, {{15, "F4"}, {7, " computer messages on or off."}}},
    {9, 5, {{15, "Alt+Space"}, {7, " go to DOS, type exit to return."}}},
    {11, 5, {{13, "Scoring"}}, 7},
    {13, 5, {{kKeep, "Ace to Six add total for the number."}}},
    {14, 5, {{kKeep, "If you rolled 3 fives that scores as 15 points."}}},
    {16, 5, {{kKeep, "Three of a kind, add the total for all dice."}}},
    {18, 5, {{kKeep, "Four of a kind, add the total for all dice."}}},
    {20, 5, {{kKeep, "House is three of a kind plus two of a kind,"}}},
    {21, 5, {{kKeep, "and scores 25 points. "}}},
    {23, 5, {{15, "Hit any key..."}}},
};

constexpr HelpLine kPage3[] = {
    {2, 5, {{13, "Scoring"}}},
    {2, 65, {{11, "HELP p3"}}, 7},
    {4, 5, {{kKeep, "Small Straight is four dice in sequence, 30 points. "}}},
    {6, 5, {{kKeep, "Large straight is five dice in sequence, 40 points."}}},
    {8, 5, {{kKeep, "Pentoro is five of a kind, 50 points."}}},
    {10, 5, {{kKeep, "Chance, add the total for all dice."}}},
    {12, 5, {{kKeep, "Bonus of 35 points when the upper total"}}},
    {13, 5, {{kKeep, "(Ace to Six) is 63 or better."}}},
    {15, 5, {{kKeep, "Bonus Pentoro is 100 points for each Pentoro after the first."}}},
    {17, 5, {{kKeep, "Additional Pentoros must be scored as their value"}}},
    {18, 5, {{kKeep, "-ie- pentoro with fives must be scored as fives if available."}}},
    {20, 5, {{kKeep, "If the numeric value is unavailable, bonus pentoro may be"}}},
    {21, 5, {{kKeep, "scored as any item on the right -ie- Lg straight."}}},
    {23, 5, {{15, "Hit any key..."}}},
};

}  // namespace

void Game::ShowHelp() {
  // On the end-of-game screens page 1 holds the lists; help there would overwrite them.
  if (s_.PageOne == 1) return;
  // The interrupted routine may print on without placing the cursor (name entry does), so the
  // cursor and the text colour come back with the board.
  const int cursor_row = pc_.CursorRow();
  const int cursor_column = pc_.CursorColumn();
  const int text_color = pc_.Foreground();

  if (s_.MouseOn == 1) pc_.MouseHide();
  s_.PageOne = 1;  // the shell key and the help button refuse to run meanwhile
  Framebuffer::Image board;
  if (s_.ColorDisplay == 1)
    pc_.Screen(s_.ScreenMode, 1, 1);
  else
    board = pc_.GetImage(0, 0, 639, 199);

  for (int page = 1; page <= 3; ++page) {
    HelpPageFrame();
    HelpPageText(page);
    HelpPageWait();
  }

  pc_.Cls();
  if (s_.ColorDisplay == 1) {
    pc_.Screen(s_.ScreenMode, 0, 0);
    pc_.SetColor(15, 0);
  } else {
    pc_.PutImage(0, 0, board);
  }
  s_.PageOne = 0;
  SetTextColor(static_cast<single>(text_color));
  pc_.Locate(cursor_row, cursor_column);
}

void Game::HelpPageFrame() {
  pc_.Cls();
  if (s_.ColorDisplay == 1) pc_.SetColor(15, 56);  // dark grey behind every page
  // The corners at the top edge are pixel row 1 in both modes; every other y is scaled.
  auto scaled = [this](double y) { return static_cast<float>(y * s_.YScale); };
  const int green = static_cast<int>(s_.FillGreen);
  pc_.FillBox(1, scaled(340), 639, scaled(349), green);
  pc_.FillBox(1, 1, 11, scaled(349), green);
  pc_.FillBox(628, 1, 639, scaled(349), green);
  pc_.FillBox(1, 1, 639, scaled(9), green);
}

void Game::HelpPageText(int page) {
  auto print = [this](const auto& lines) {
    for (const HelpLine& line : lines) {
      pc_.Locate(line.row, line.column);
      for (std::size_t i = 0; i < std::size(line.pieces) && line.pieces[i].words; ++i) {
        const HelpPiece& piece = line.pieces[i];
        const bool last = i + 1 == std::size(line.pieces) || !line.pieces[i + 1].words;
        if (piece.color != kKeep) SetTextColor(static_cast<single>(piece.color));
        pc_.Print(piece.words, last);
      }
      if (line.then_color != kKeep) SetTextColor(static_cast<single>(line.then_color));
    }
  };
  if (page == 1) print(kPage1);
  if (page == 2) print(kPage2);
  if (page == 3) print(kPage3);
}

void Game::HelpPageWait() {
  do {
    if (s_.MouseOn == 1) pc_.MouseShow();
    s_.HelpKey = pc_.InKey();
    // A click ends the page, but only that: on the help screen it is no command, score code
    // or answer for the board hidden behind it. While the computer plays only a key does.
    if (s_.PcPlaying != 1 && s_.MouseOn == 1 && PointerPressed()) {
      if (s_.SoundOn == 1) pc_.Sound(800, 0.15);
      s_.HelpKey = "Y";
    }
  } while (s_.HelpKey.empty());
  if (s_.MouseOn == 1) pc_.MouseHide();
}

}  // namespace pentoro
