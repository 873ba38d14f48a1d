// PlayerSetup: the number of players, their names, and whether the computer plays.
#include "game/Game.h"

namespace pentoro {

namespace {

bool IsLetter(unsigned char c) { return (c >= 65 && c <= 90) || (c >= 97 && c <= 122); }

}  // namespace

void Game::PlayerSetup() {
  // Number of players: one reminder after five seconds without a valid key.
  const double start = pc_.Timer();
  bool reminded = false;
  for (;;) {
    s_.CountKey = pc_.InKey();
    if (!reminded && ElapsedSince(start) >= 5) {
      reminded = true;
      if (s_.SoundOn == 1) Beep();
      SetTextColor(14);
      PrintAt(13, 6, "  Number of players ?  ");
      SetTextColor(11);
    }
    if (s_.CountKey.size() == 1 && s_.CountKey[0] >= '1' && s_.CountKey[0] <= '6') break;
    if (!s_.CountKey.empty() && s_.SoundOn == 1) Beep();
  }
  s_.PlayerCount = static_cast<single>(s_.CountKey[0] - '0');
  SetTextColor(11);
  PrintAt(13, 6, " Enter player ");
  PrintAt(13, 19, "          ");

  const int count = static_cast<int>(s_.PlayerCount);
  for (s_.EntryPlayer = 1; s_.EntryPlayer <= count; ++s_.EntryPlayer) {
    text& name = s_.ScoreCard[static_cast<std::size_t>(s_.EntryPlayer)][card::Name];
    bool accepted = false;
    while (!accepted) {
      // Start (or restart, after Escape) the entry of this player.
      PrintAt(13, 19, "          ");
      PrintAt(13, 19, NumberText(s_.EntryPlayer));
      pc_.Locate(13, 22);
      name.clear();
      for (;;) {
        const std::string key = pc_.InKey();
        if (key.empty()) continue;
        const auto first = static_cast<unsigned char>(key[0]);
        // The first and the last branch both beep, for different keys; the order of the
        // tests matters, so they stay apart.
        if (first == 13 && name.size() < 2) {  // NOLINT(bugprone-branch-clone)
          Beep();  // the name-entry beeps sound whatever the sound setting
        } else if (first == 13) {
          accepted = true;
          break;
        } else if (first == 27) {
          break;
        } else if (first == 8 && !name.empty()) {
          const int row = pc_.CursorRow();
          pc_.Locate(row, pc_.CursorColumn() - 1);
          pc_.Print(" ");
          pc_.Locate(row, pc_.CursorColumn() - 1);
          name.pop_back();
        } else if (name.size() < 6) {
          if (IsLetter(first)) {
            pc_.Print(key.substr(0, 1));
            name += key[0];
          }
        } else {
          Beep();
        }
      }
    }
    // Case fix-up: a capital first letter, the rest small; "PC" alone is the computer.
    if (!(count == 1 && name == "PC")) {
      if (static_cast<unsigned char>(name[0]) > 96) name[0] = static_cast<char>(name[0] - 32);
      for (std::size_t i = 1; i < name.size(); ++i)
        if (static_cast<unsigned char>(name[i]) < 96) name[i] = static_cast<char>(name[i] + 32);
    }
    name = PadRight(name, 6);
    for (int r = card::Aces; r <= card::LastRow; ++r)
      s_.ScoreCard[static_cast<std::size_t>(s_.EntryPlayer)][static_cast<std::size_t>(r)] =
          EmptyCell;
  }
  s_.EntryPlayer = 0;

  if (s_.ScoreCard[1][card::Name] != PcName && s_.PlayerCount < 6) {
    Box(185, 166, 228, 183, s_.FillDark);
    Box(184, 166, 187, 183, s_.FillCyan);
    SetTextColor(11);
    PrintAt(13, 6, " Can I play too ? ");
    for (;;) {
      const std::string key = pc_.InKey();
      if (key == "Y" || key == "y") {
        s_.PlayerCount = s_.PlayerCount + 1;
        auto& card = s_.ScoreCard[static_cast<std::size_t>(s_.PlayerCount)];
        card[0] = PcName;
        for (int r = card::Aces; r <= card::LastRow; ++r)
          card[static_cast<std::size_t>(r)] = EmptyCell;
        break;
      }
      if (key == "N" || key == "n") break;
    }
  } else {
    Box(36, 166, 228, 183, s_.FillDark);
  }
}

}  // namespace pentoro
