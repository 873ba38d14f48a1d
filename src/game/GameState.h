// The program-wide game state: every member the game's routines share, by its own name. The
// struct, its reset and its JSON dump are all generated from the one table below, so they
// cannot drift apart.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace pentoro {

using single = float;
using integer = std::int16_t;
using text = std::string;

// SCALAR(type, name); ARRAY(type, name, upper bound); TABLE(type, name, rows, columns upper
// bounds). Arrays run from index 0 to their upper bound inclusive.
#define PENTORO_GAME_STATE(SCALAR, ARRAY, TABLE) \
  /* arrays */                                   \
  TABLE(text, ScoreCard, 7, 25)                  \
  ARRAY(text, TurnCard, 21)                      \
  ARRAY(integer, DieValue, 6)                    \
  ARRAY(integer, ShownValue, 6)                  \
  ARRAY(integer, UndoDice, 6)                    \
  ARRAY(single, DiscardMark, 6)                  \
  ARRAY(text, HighScoreName, 21)                 \
  ARRAY(text, HighScoreTail, 21)                 \
  ARRAY(single, HighScoreNew, 11)                \
  ARRAY(single, FaceCount, 7)                    \
  /* players and rounds */                       \
  SCALAR(single, PlayerCount)                    \
  SCALAR(single, CurrentPlayer)                  \
  SCALAR(single, RoundNumber)                    \
  SCALAR(single, FinalPass)                      \
  SCALAR(single, CardRow)                        \
  SCALAR(integer, EntryPlayer)                   \
  /* dice and turn */                            \
  SCALAR(single, RollCount)                      \
  SCALAR(integer, DieIndex)                      \
  SCALAR(single, DieLoop)                        \
  SCALAR(single, RollAllFlag)                    \
  SCALAR(single, UndoStage)                      \
  SCALAR(single, Restoring)                      \
  SCALAR(single, ScoreDone)                      \
  SCALAR(single, PcPlaying)                      \
  SCALAR(single, MessagePending)                 \
  SCALAR(single, WaitingNext)                    \
  SCALAR(single, CodeWanted)                     \
  SCALAR(text, CommandKey)                       \
  SCALAR(text, TurnEndKey)                       \
  SCALAR(text, CodeKey)                          \
  SCALAR(text, QuitAnswer)                       \
  SCALAR(text, AgainAnswer)                      \
  SCALAR(text, HelpKey)                          \
  SCALAR(text, CountKey)                         \
  SCALAR(text, WinnerName)                       \
  SCALAR(text, WinnerLine)                       \
  SCALAR(text, TrimmedName)                      \
  /* settings */                                 \
  SCALAR(single, SoundOn)                        \
  SCALAR(single, MessagesOn)                     \
  SCALAR(single, SpeedLevel)                     \
  SCALAR(single, PcDelay)                        \
  SCALAR(integer, MouseOn)                       \
  SCALAR(single, MouseResume)                    \
  /* mouse */                                    \
  SCALAR(integer, MousePresent)                  \
  SCALAR(integer, MouseX)                        \
  SCALAR(integer, MouseY)                        \
  SCALAR(integer, MouseButtons)                  \
  SCALAR(integer, ClickLatch)                    \
  /* display */                                  \
  SCALAR(single, ColorDisplay)                   \
  SCALAR(integer, ScreenMode)                    \
  SCALAR(double, YScale)                         \
  SCALAR(single, FillWhite)                      \
  SCALAR(single, FillGrey)                       \
  SCALAR(single, FillBlue)                       \
  SCALAR(single, FillGreen)                      \
  SCALAR(single, FillRed)                        \
  SCALAR(single, FillDark)                       \
  SCALAR(single, FillCyan)                       \
  SCALAR(single, FillBlack)                      \
  SCALAR(single, DieShadowColor)                 \
  SCALAR(single, DieFaceColor)                   \
  SCALAR(single, LegendKeyColor)                 \
  SCALAR(single, LegendTextColor)                \
  SCALAR(single, ListTextColor)                  \
  SCALAR(single, DiceTopY)                       \
  SCALAR(single, DieX)                           \
  SCALAR(single, QuietDraw)                      \
  SCALAR(single, BannerUp)                       \
  SCALAR(single, PageOne)                        \
  /* timing */                                   \
  SCALAR(single, WaitUntil)                      \
  /* start-up */                                 \
  SCALAR(integer, CgaProbe)                      \
  SCALAR(integer, EgaProbe)                      \
  SCALAR(integer, MouseProbe)                    \
  SCALAR(text, RecordBuffer)                     \
  SCALAR(single, RecordNumber)                   \
  SCALAR(text, RecordText)                       \
  /* scoring routines */                         \
  SCALAR(single, IllegalMove)                    \
  SCALAR(single, UpperFace)                      \
  SCALAR(single, UpperScore)                     \
  SCALAR(single, TripleFace)                     \
  SCALAR(single, QuadFace)                       \
  SCALAR(single, TrackRuns)                      \
  SCALAR(single, BestRunMark)                    \
  SCALAR(single, FourRunStart)                   \
  SCALAR(single, BestRunStart)                   \
  /* computer player */                          \
  SCALAR(single, QuadUpUsed)                     \
  SCALAR(single, UpperFull)                      \
  SCALAR(single, KindsDone)                      \
  SCALAR(single, BestCount)                      \
  SCALAR(single, PairFace1)                      \
  SCALAR(single, PairExtra1)                     \
  SCALAR(single, PairFace2)                      \
  SCALAR(single, PairExtra2)                     \
  SCALAR(single, LargeHeld40)                    \
  SCALAR(single, LargeHeldZero)                  \
  SCALAR(integer, TripleCount)                   \
  SCALAR(single, OpenUpper)                      \
  SCALAR(single, PcDie)                          \
  SCALAR(single, PcDieCount)                     \
  SCALAR(single, PcRow)                          \
  SCALAR(single, PcUpperRow)                     \
  SCALAR(integer, KeepFlag)                      \
  SCALAR(text, PcRemark)                         \
  /* presentation */                             \
  SCALAR(integer, Redrawing)                     \
  SCALAR(single, ClickSounded)                   \
  /* the speed key's own memory */               \
  SCALAR(text, SpeedNotice)                      \
  SCALAR(single, SpeedCursorColumn)              \
  SCALAR(single, SpeedCursorRow)

// The rows of a score card: the second index of ScoreCard and the index of TurnCard. Rows 1 to
// 13 are the boxes a score goes into; 14 to 19 are the rows the game derives; 20 is never used.
namespace card {
inline constexpr int Name =
    0;  // ScoreCard's row 0 holds the player's name; TurnCard's row 0 stays empty
inline constexpr int Aces = 1;
inline constexpr int Twos = 2;
inline constexpr int Threes = 3;
inline constexpr int Fours = 4;
inline constexpr int Fives = 5;
inline constexpr int Sixes = 6;
inline constexpr int ThreeOfAKind = 7;
inline constexpr int FourOfAKind = 8;
inline constexpr int FullHouse = 9;
inline constexpr int SmallStraight = 10;
inline constexpr int LargeStraight = 11;
inline constexpr int Pentoro = 12;  // five of a kind
inline constexpr int Chance = 13;
inline constexpr int BonusPentoro = 14;  // 100 for each further five of a kind
inline constexpr int LowerTotal = 15;    // rows ThreeOfAKind to BonusPentoro
inline constexpr int GrandTotal = 16;    // LowerTotal + SubTotal
inline constexpr int UpperTotal = 17;    // rows Aces to Sixes
inline constexpr int UpperBonus = 18;    // 35 once UpperTotal reaches 63
inline constexpr int SubTotal = 19;      // UpperTotal + UpperBonus
inline constexpr int LastRow = 20;       // the last row copied between ScoreCard and TurnCard
// The upper box that counts the dice showing `face` (1 to 6).
constexpr int UpperRow(int face) { return Aces - 1 + face; }
// The score codes, the keys after S that name the boxes Aces to Chance, in the card's order.
inline constexpr char ScoreCodes[] = "123456TFHSLPC";
// The score code of box `row` (Aces to Chance).
constexpr char RowCode(int row) { return ScoreCodes[row - Aces]; }
// The box a score code names (a letter in either case), or 0 for a key that names none.
constexpr int CodeRow(char code) {
  if (code >= 'a' && code <= 'z') code = static_cast<char>(code - 'a' + 'A');
  for (int row = Aces; row <= Chance; ++row)
    if (RowCode(row) == code) return row;
  return 0;
}
// The box a key names when it is one score code, else 0.
inline int CodeRow(const text& key) { return key.size() == 1 ? CodeRow(key[0]) : 0; }
}  // namespace card

struct GameState {
// `type` is a template argument and `name` a declarator: neither can take parentheses.
#define PENTORO_SCALAR(type, name) type name{};
#define PENTORO_ARRAY(type, name, upper) \
  std::array<type, (upper) + 1> name{};  // NOLINT(bugprone-macro-parentheses)
#define PENTORO_TABLE(type, name, rows, columns)          \
  std::array<std::array<type, (columns) + 1>, (rows) + 1> \
      name{};  // NOLINT(bugprone-macro-parentheses)
  PENTORO_GAME_STATE(PENTORO_SCALAR, PENTORO_ARRAY, PENTORO_TABLE)
#undef PENTORO_SCALAR
#undef PENTORO_ARRAY
#undef PENTORO_TABLE

  // Every number 0, every text empty, every array created anew.
  void Reset() { *this = GameState{}; }
  // One JSON object with a key for every member; `exited` adds "Exited": true.
  std::string DumpJson(bool exited) const;
};

}  // namespace pentoro
