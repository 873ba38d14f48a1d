// The random scripts: a setup that usually gets past the player count and the names (with
// typing mistakes on the way), then a long stretch of keys of every kind, clicks aimed mostly
// at what can be clicked, waits, and now and then a whole turn typed on purpose so that games
// do reach their end. Y is rare, so a quit question or the play-again question is seldom
// answered yes at once. A share of the scripts is instead a player who knows the game: one or
// two whole games of one to six players (the computer among them or alone) with legal moves
// and faces chosen by <dice> so that every score is accepted, then the answers at the end of
// each game; some of those play side by side with others in one directory, on one file.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <random>

#include "Monkey.h"

namespace monkey {

namespace {

// Virtual seconds a run may last: a computer playing alone finishes its game in about 80.
constexpr int kMaxTimeSeconds = 240;
// The share of the scripts that play whole games as a player who knows the game.
constexpr double kGamePlayerShare = 0.35;

const char* const kCommands[] = {"R", "r", "<Enter>", "S", "s", "U", "u", "N", "n"};
const char* const kScoreCodes[] = {"1", "2", "3", "4", "5", "6", "T", "F", "H", "S",
                                   "L", "P", "C", "t", "f", "h", "s", "l", "p", "c"};
const char* const kOtherKeys[] = {"<Bksp>",
                                  "<Tab>",
                                  "<Space>",
                                  "<Up>",
                                  "<Down>",
                                  "<Left>",
                                  "<Right>",
                                  "<Home>",
                                  "<End>",
                                  "<PgUp>",
                                  "<PgDn>",
                                  "<Ins>",
                                  "<Del>",
                                  "<F6>",
                                  "<F7>",
                                  "<F8>",
                                  "<F9>",
                                  "<F10>",
                                  "<F11>",
                                  "<F12>",
                                  "<lt>",
                                  ">",
                                  "!",
                                  "@",
                                  "#",
                                  "$",
                                  "%",
                                  "^",
                                  "&",
                                  "*",
                                  "(",
                                  ")",
                                  "-",
                                  "=",
                                  "+",
                                  "[",
                                  "]",
                                  "{",
                                  "}",
                                  ";",
                                  ":",
                                  "'",
                                  "\"",
                                  ",",
                                  ".",
                                  "/",
                                  "?",
                                  "\\",
                                  "|",
                                  "~",
                                  "`",
                                  "_",
                                  "\xC3\xA9",
                                  "\xC3\xBC",
                                  "\xC3\xB1",
                                  "\xC2\xA3",
                                  "\xC2\xBD",
                                  "\xE2\x82\xAC",
                                  "\xE2\x96\x92",
                                  "<CapsLock>",
                                  "<NumLock>"};
const char* const kFunctionKeys[] = {"<F1>", "<F2>", "<F3>", "<F4>", "<F5>"};

// Clickable areas in board space (x, y from, y to), y before the adapter's scaling.
struct Area {
  int x0, x1, y0, y1;
};
constexpr Area kLegendButtons[] = {{26, 84, 291, 349},   {106, 164, 291, 349},
                                   {266, 324, 291, 349}, {346, 404, 291, 349},
                                   {426, 484, 291, 349}, {506, 564, 291, 349}};
constexpr Area kCardHalves[] = {{41, 214, 26, 111}, {370, 599, 25, 125}};
constexpr Area kOpenBoard[] = {{216, 359, 26, 130}, {26, 629, 131, 216}};

class Generator {
 public:
  Generator(std::uint64_t seed, Adapter adapter) : random_(Mix(seed)), adapter_(adapter) {}

  Case Make(std::uint64_t seed) {
    Case c;
    const bool cga = adapter_ == Adapter::kCga;
    c.name = std::string(cga ? "cga-" : "ega-") + std::to_string(seed);
    // Now and then a short cap, so that the run is cut wherever the game happens to be.
    const std::string cap =
        Chance(0.1) ? Seconds(1 + Below(6000) / 100.0) : std::to_string(kMaxTimeSeconds);
    c.flags = {"--seed", std::to_string(seed), "--adapter", cga ? "cga" : "ega", "--max-time", cap};
    c.flags.insert(c.flags.end(), {"--idle", Seconds(0.5 + Below(26) / 10.0)});
    if (Chance(0.2)) c.flags.insert(c.flags.end(), {"--clock", Seconds(86340 + Below(600) / 10.0)});
    if (Chance(0.25)) c.flags.insert(c.flags.end(), {"--date", RandomDate()});
    if (Chance(0.1)) c.flags.push_back("--no-mouse");
    c.cnf = HighScoreFile();

    // Some scripts are a player who knows the game: whole games with legal moves, so that
    // the end of game, the list screen and the writing of the file get their share of the
    // runs. A few of them play side by side with others in one directory.
    if (Chance(kGamePlayerShare)) {
      c.flags = {"--seed", std::to_string(seed), "--adapter", cga ? "cga" : "ega"};
      if (Chance(0.25)) c.flags.insert(c.flags.end(), {"--date", RandomDate()});
      const bool side_by_side = Chance(0.25);
      if (side_by_side) c.cnf = Chance(0.5) ? std::nullopt : std::optional<std::string>("");
      PlayGames(c, side_by_side ? 2 : 6);
      if (side_by_side) {
        for (int k = 1 + Below(2); k > 0; --k) {
          Case other;
          other.name = c.name + "+" + std::to_string(c.others.size() + 1);
          other.flags = {"--seed", std::to_string(seed * 100 + c.others.size() + 1), "--adapter",
                         cga ? "cga" : "ega"};
          PlayGames(other, 2);
          c.others.push_back(std::move(other));
        }
      }
      return c;
    }

    // Some scripts play like someone who knows the keys, so that games reach their end, the
    // list screen and the play-again question more often.
    turn_weight_ = Chance(0.3) ? 400 : 95;
    Setup();
    const int steps = 30 + Below(470);
    for (int i = 0; i < steps; ++i) Step();
    // A last harmless key: if the script ran out inside a help page or another any-key wait
    // that interrupted a command, this ends it, so an idle end falls between commands.
    Emit("<F6>");
    c.tokens = std::move(tokens_);
    return c;
  }

 private:
  static std::uint64_t Mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
  }
  int Below(int n) { return static_cast<int>(random_() % static_cast<std::uint64_t>(n)); }
  bool Chance(double p) { return static_cast<double>(random_() >> 11) * 0x1.0p-53 < p; }
  template <std::size_t N>
  const char* Pick(const char* const (&list)[N]) {
    return list[Below(static_cast<int>(N))];
  }
  void Emit(std::string token) { tokens_.push_back(std::move(token)); }

  static std::string Seconds(double s) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3f", s);
    std::string text = buffer;
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
  }

  std::string RandomDate() {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%02d-%02d-%04d", 1 + Below(12), 1 + Below(28),
                  1980 + Below(120));
    return buffer;
  }

  std::string Letter(bool allow_yes = true) {
    for (;;) {
      const char c = static_cast<char>(Chance(0.5) ? 'a' + Below(26) : 'A' + Below(26));
      if (allow_yes || (c != 'y' && c != 'Y')) return std::string(1, c);
    }
  }

  // ---- the high-score file placed before the run ----

  static std::string Right(const std::string& s, std::size_t width) {
    return s.size() >= width ? s.substr(0, width) : std::string(width - s.size(), ' ') + s;
  }
  static std::string Left(const std::string& s, std::size_t width) {
    return s.size() >= width ? s.substr(0, width) : s + std::string(width - s.size(), ' ');
  }
  std::string Name() {
    std::string name = Letter();
    const int more = 1 + Below(5);
    for (int i = 0; i < more; ++i) name += static_cast<char>('a' + Below(26));
    return Left(name, 6);
  }
  std::string Bytes(int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += static_cast<char>(Below(256));
    return out;
  }
  std::string Record(int n) {
    const int kind = Below(20);
    if (kind < 3) return Bytes(40);
    if (kind < 5) return std::string(40, Chance(0.5) ? ' ' : '\0');
    if (kind < 6) {  // letters where the numbers belong
      std::string r = Left(Name(), 10) + Right(Name(), 10) + Left(Name(), 10);
      return r + Left(Name(), 10);
    }
    const std::string number = " " + std::to_string(Below(400));
    if (n <= 10)
      return RandomDate() + Right(Name(), 10) + Right(number, 10) +
             Left(" " + std::to_string(Below(300)), 10);
    return Right(std::to_string(1 + Below(50)), 10) + Right(Name(), 10) +
           Right(std::to_string(Below(9000)), 10) + Bytes(10);
  }
  // A file as the game writes it: `records` records of ten top scores, best first, with
  // the averages of the statistics in their tails, and nine statistics entries.
  std::string WellFormedFile(int records) {
    const int top = Below(11), stats = Below(10);
    int score = 150 + Below(300);
    std::vector<std::string> averages(10, "");
    std::string stat_records;
    for (int n = 1; n <= 9; ++n) {
      if (n > stats) {
        stat_records += std::string(40, ' ');
        continue;
      }
      const int games = 1 + Below(30), sum = games * (80 + Below(200));
      averages[static_cast<std::size_t>(n)] = " " + std::to_string(sum / games);
      stat_records += Right(std::to_string(games), 10) + Right(Name(), 10) +
                      Right(std::to_string(sum), 10) + std::string(10, ' ');
    }
    std::string file;
    for (int n = 1; n <= 10; ++n) {
      std::string record = n <= top
                               ? RandomDate() + Right(Name(), 10) + Right(std::to_string(score), 10)
                               : std::string(30, ' ');
      score -= Below(40);
      file += record + Left(n <= 9 ? averages[static_cast<std::size_t>(n)] : "", 10);
    }
    file += stat_records + std::string(40, ' ');
    return file.substr(0, static_cast<std::size_t>(records) * 40);
  }

  std::optional<std::string> HighScoreFile() {
    const int kind = Below(100);
    if (kind < 12) return std::nullopt;
    if (kind < 17) return std::string();
    if (kind < 45) {  // as the game writes it: short, whole, or with bytes after record 20
      const int records = Chance(0.3) ? Below(20) : Chance(0.5) ? 19 : 20;
      return WellFormedFile(records) + (Chance(0.3) ? Bytes(1 + Below(60)) : "");
    }
    std::string file;
    if (kind < 22) {  // a short file, possibly ending inside a record
      const int records = Below(20);
      for (int n = 1; n <= records; ++n) file += Record(n);
      return file + Bytes(Below(40));
    }
    const int records = 20 + Below(4);
    for (int n = 1; n <= records; ++n) file += Record(n);
    if (Chance(0.7)) file += Bytes(Below(60));
    return file;
  }

  // ---- player setup ----

  void CountNoise() {
    switch (Below(8)) {
      case 0:
        Emit(std::string(1, "0789"[Below(4)]));
        break;
      case 1:
        Emit(Letter());
        break;
      case 2:
        Emit(Pick(kOtherKeys));
        break;
      case 3:
        Emit("<Enter>");
        break;
      case 4:
        Emit("<Esc>");
        break;
      case 5:
        Emit("<wait " + Seconds(Chance(0.5) ? 5.5 + Below(30) / 10.0 : 0.5) + ">");
        break;
      case 6:
        Emit(kFunctionKeys[1 + Below(4)]);
        break;  // no help page: it would eat a key
      default:
        Emit("<click " + std::to_string(Below(640)) + " " + std::to_string(Y(Below(350))) + ">");
    }
  }

  // Types one name to acceptance, keeping count of its length the way the prompt does.
  void TypeName(const std::string& exact) {
    if (!exact.empty()) {
      for (char c : exact) Emit(std::string(1, c));
      Emit("<Enter>");
      return;
    }
    int length = 0;
    const int wanted = 2 + Below(5);
    for (int step = 0; step < 40; ++step) {
      const int op = Below(100);
      if (op < 60) {
        Emit(Letter());
        if (length < 6) ++length;
      } else if (op < 68) {
        Emit("<Bksp>");
        if (length > 0) --length;
      } else if (op < 71) {
        Emit("<Esc>");
        length = 0;
      } else if (op < 77) {
        Emit("<Enter>");
        if (length >= 2) return;
      } else if (op < 83) {
        Emit(std::string(1, static_cast<char>('0' + Below(10))));
      } else if (op < 95) {
        Emit(Pick(kOtherKeys));
      } else {
        Emit(kFunctionKeys[1 + Below(4)]);
      }
      if (length >= wanted && Chance(0.6)) break;
    }
    for (; length < 2; ++length) Emit(Letter());
    Emit("<Enter>");
  }

  void Setup() {
    if (Chance(0.06)) return;  // no setup at all: the play keys meet the count prompt
    if (Chance(0.5))
      for (int n = Below(4); n > 0; --n) CountNoise();
    const int roll = Below(100);
    const int count = roll < 30   ? 1
                      : roll < 60 ? 2
                      : roll < 74 ? 3
                      : roll < 84 ? 4
                      : roll < 92 ? 5
                                  : 6;
    Emit(std::to_string(count));
    const bool computer_alone = count == 1 && Chance(0.15);
    for (int p = 1; p <= count; ++p) TypeName(computer_alone ? "PC" : "");
    if (computer_alone || count == 6) return;
    for (int n = Below(3); n > 0; --n) Emit(Chance(0.5) ? Letter(false) : Pick(kOtherKeys));
    Emit(Chance(0.5) ? (Chance(0.5) ? "y" : "Y") : (Chance(0.5) ? "n" : "N"));
  }

  // ---- play ----

  int Y(int board_y) const {
    return adapter_ == Adapter::kCga ? static_cast<int>(std::lround(board_y * 4.0 / 7.0)) : board_y;
  }
  void ClickIn(const Area& a) {
    const int x = a.x0 + Below(a.x1 - a.x0 + 1);
    const int y = a.y0 + Below(a.y1 - a.y0 + 1);
    Emit("<click " + std::to_string(x) + " " + std::to_string(Y(y)) + ">");
  }
  void Click() {
    const int where = Below(100);
    if (where < 35) {
      ClickIn(kLegendButtons[Below(6)]);
    } else if (where < 60) {
      const int n = 1 + Below(5);
      ClickIn({100 * n + 1, 100 * n + 59, 236, 279});
    } else if (where < 80) {
      ClickIn(kCardHalves[Below(2)]);
    } else if (where < 88) {
      ClickIn(kOpenBoard[Below(2)]);
    } else if (where < 91) {
      ClickIn({2, 638, 0, 10});  // the top edge starts the shell
    } else {
      const int x = Below(640), y = Below(350);
      const bool beyond = Chance(0.2);
      // In the two-colour mode now and then a y below the mode's 200 lines.
      Emit("<click " + std::to_string(x) + " " +
           std::to_string(adapter_ == Adapter::kCga && beyond ? y : Y(y)) + ">");
    }
  }

  // A stretch of mouse play. Typing switches the mouse off for a single human, so the stretch
  // often starts with the mouse key (which may as well switch it off).
  void Clicks() {
    if (Chance(0.6)) Emit("<F5>");
    for (int n = 3 + Below(8); n > 0; --n) {
      Click();
      if (Chance(0.3)) Wait();
    }
  }

  void Wait() {
    const int kind = Below(100);
    const double s = kind < 70   ? 0.01 + Below(100) / 100.0
                     : kind < 95 ? 1 + Below(300) / 100.0
                                 : 4 + Below(800) / 100.0;
    Emit("<wait " + Seconds(s) + ">");
  }

  void FiveDice() {
    std::string token = "<dice";
    const int face = 1 + Below(6);
    const bool alike = Chance(0.6);
    for (int i = 0; i < 5; ++i) token += " " + std::to_string(alike ? face : 1 + Below(6));
    Emit(token + ">");
  }

  // A whole turn as a player who knows the keys would type it.
  void Turn() {
    if (Chance(0.1)) FiveDice();
    Emit(Chance(0.8) ? "R" : Chance(0.5) ? "r" : "<Enter>");
    for (int rolls = Below(3); rolls > 0; --rolls) {
      for (int marks = 1 + Below(3); marks > 0; --marks)
        Emit(std::string(1, static_cast<char>('1' + Below(5))));
      Emit("R");
    }
    Emit(Chance(0.7) ? "S" : "s");
    Emit(Pick(kScoreCodes));
    if (Chance(0.12)) {
      Emit(Chance(0.5) ? "U" : "u");
      Emit("S");
      Emit(Pick(kScoreCodes));
    }
    Emit(Chance(0.8) ? "N" : "n");
  }

  void Quit() {
    Emit(Chance(0.4) ? "Q" : Chance(0.5) ? "q" : "<Esc>");
    const int answer = Below(100);
    if (answer < 75) {
      Emit(Chance(0.5) ? "N" : "n");
    } else if (answer < 90) {
      for (int n = 1 + Below(3); n > 0; --n) Emit(Chance(0.5) ? Letter(false) : Pick(kOtherKeys));
    }
  }

  void Shell() {
    const bool caps = Chance(0.4), num = Chance(0.4);
    if (caps) Emit("<CapsLock>");
    if (num) Emit("<NumLock>");
    Emit("<Alt+Space>");
    if (caps && Chance(0.5)) Emit("<CapsLock>");
    if (num && Chance(0.5)) Emit("<NumLock>");
  }

  void Step() {
    int pick = Below(1000);
    auto take = [&pick](int weight) {
      pick -= weight;
      return pick < 0;
    };
    if (take(turn_weight_)) return Turn();
    if (take(230)) return Emit(Pick(kCommands));
    if (take(30)) return Quit();
    if (take(80)) return Emit(std::string(1, static_cast<char>('0' + Below(10))));
    if (take(70)) return Emit(Pick(kScoreCodes));
    if (take(50)) return Emit(Letter(false));
    if (take(4)) return Emit(Chance(0.5) ? "Y" : "y");
    if (take(80)) return Emit(Pick(kOtherKeys));
    if (take(15)) return Emit("<Ctrl+" + std::string(1, static_cast<char>('A' + Below(26))) + ">");
    if (take(45)) return Emit(Pick(kFunctionKeys));
    if (take(20)) return Shell();
    if (take(130)) return Click();
    if (take(15)) return Clicks();
    if (take(65)) return Wait();
    if (take(10)) {
      FiveDice();
      return Emit("R");
    }
    Emit(Pick(kCommands));
  }

  // ---- the game player ----

  // The letters typed for a name, and the name as the card then holds it (first letter
  // upper case, the rest lower case, six characters).
  std::pair<std::string, std::string> PlayerName() {
    for (;;) {
      std::string typed = Letter();
      for (int more = 1 + Below(5); more > 0; --more)
        typed += static_cast<char>(Chance(0.8) ? 'a' + Below(26) : 'A' + Below(26));
      std::string held;
      for (char ch : typed)
        held += static_cast<char>(held.empty() ? std::toupper(ch) : std::tolower(ch));
      if (held == "Pc") continue;  // typed as PC alone it would be the computer
      return {typed, Left(held, 6)};
    }
  }

  // The count, the names and the computer question; the names of the game's players.
  std::vector<std::string> PlayerSetup(int most_humans) {
    const int roll = Below(100);
    int count = roll < 35 ? 1 : roll < 65 ? 2 : roll < 80 ? 3 : roll < 90 ? 4 : roll < 95 ? 5 : 6;
    count = std::min(count, most_humans);
    Emit(std::to_string(count));
    std::vector<std::string> players;
    if (count == 1 && Chance(0.15)) {  // the computer alone
      TypeName("PC");
      players.push_back("PC    ");
    } else {
      for (int p = 1; p <= count; ++p) {
        const auto [typed, held] = PlayerName();
        if (Chance(0.15)) Emit("<Bksp>"), Emit(Letter(false)), Emit("<Esc>");  // started over
        TypeName(typed);
        players.push_back(held);
      }
      if (count < 6) {
        const bool joins = Chance(0.45);
        Emit(joins ? (Chance(0.5) ? "y" : "Y") : (Chance(0.5) ? "n" : "N"));
        if (joins) players.push_back("PC    ");
      }
    }
    // At its fastest speed the computer's games take less time.
    if (players.back() == "PC    " && Chance(0.6))
      for (int n = 0; n < 4; ++n) Emit("<F3>");
    return players;
  }

  // Faces for a roll: five alike only when asked for.
  void Dice(bool alike) {
    int faces[5];
    for (int& f : faces) f = 1 + Below(6);
    if (alike) {
      for (int& f : faces) f = faces[0];
    } else if (faces[4] == faces[0] && faces[1] == faces[0] && faces[2] == faces[0] &&
               faces[3] == faces[0]) {
      faces[4] = faces[0] % 6 + 1;
    }
    std::string token = "<dice";
    for (int f : faces) token += " " + std::to_string(f);
    Emit(token + ">");
  }

  // One turn of a human player who scores in a free box of `free` (score codes).
  void LegalTurn(std::string& free) {
    const std::size_t at = static_cast<std::size_t>(Below(static_cast<int>(free.size())));
    const char code = free[at];
    free.erase(at, 1);
    const int rolls = Chance(0.6) ? 1 : 2 + Below(2);
    for (int roll = 1; roll <= rolls; ++roll) {
      // Five alike only for the Pentoro box itself: elsewhere the joker rule may refuse it.
      Dice(roll == rolls && code == 'P' && Chance(0.5));
      Emit(Chance(0.8) ? "R" : Chance(0.5) ? "r" : "<Enter>");
      if (roll < 3 && Chance(0.1)) {  // marks, then taken back
        for (int marks = 1 + Below(2); marks > 0; --marks)
          Emit(std::string(1, static_cast<char>('1' + Below(5))));
        Emit(Chance(0.5) ? "U" : "u");
      }
      if (Chance(0.03)) Emit(Chance(0.5) ? "<F2>" : "<F4>");
    }
    Emit(Chance(0.8) ? "S" : "s");
    Emit(std::string(1, Chance(0.7) ? code : static_cast<char>(std::tolower(code))));
    if (Chance(0.05)) Emit("<wait " + Seconds(0.05 + Below(50) / 100.0) + ">");
    Emit(Chance(0.8) ? "N" : "n");
  }

  // One to three games to their end and the answers after each; the games are counted by
  // player name into `c`.
  void PlayGames(Case& c, int most_humans) {
    const int plan = Below(10);  // 0..6 one game; 7, 8 again with the same players; 9 new ones
    const int games = plan < 7 ? 1 : 2;
    const bool same_players = plan < 9;
    std::vector<std::string> players;
    for (int game = 1; game <= games; ++game) {
      if (game == 1 || !same_players) players = PlayerSetup(most_humans);
      std::vector<std::string> free(players.size(), "123456TFHSLPC");
      for (int round = 1; round <= 13; ++round)
        for (std::size_t p = 0; p < players.size(); ++p)
          if (players[p] != "PC    ") LegalTurn(free[p]);
      for (const std::string& name : players) ++c.games_by_name[name];
      if (game == games) {
        Emit(Chance(0.5) ? "n" : "N");  // play again? no: the program ends
      } else {
        Emit(Chance(0.5) ? "y" : "Y");
        Emit(same_players ? "y" : "n");
      }
    }
    c.flags.insert(c.flags.end(), {"--max-time", std::to_string(300 * games), "--idle", "1"});
    c.tokens = std::move(tokens_);
    tokens_.clear();
  }

  std::mt19937_64 random_;
  Adapter adapter_;
  int turn_weight_ = 95;
  std::vector<std::string> tokens_;
};

}  // namespace

Case Generate(std::uint64_t seed, Adapter adapter) { return Generator(seed, adapter).Make(seed); }

std::string Case::Script() const {
  std::string text;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    text += tokens[i];
    text += (i + 1) % 16 == 0 || i + 1 == tokens.size() ? '\n' : ' ';
  }
  return text;
}

}  // namespace monkey
