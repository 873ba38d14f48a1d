// The game: its state and its routines, by the names they have always had. Each routine works
// on the shared state and reports through it; the machine is reached only through Machine.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/GameState.h"
#include "platform/machine/Machine.h"

namespace pentoro {

// A free score-card box, and the value of a zero total.
inline const text EmptyCell = "     ";
// The computer player's name.
inline const text PcName = "PC    ";

// Cell texts (rules/ScoreCard.cpp).
// The numeric value of a text: blanks and NULs ignored, an optional sign, then digits;
// anything else ends the number.
double Val(const text& t);
// The same in 64-bit integers, saturating (the high-score file's fields).
std::int64_t WholeValue(const text& t);
// A number as the game prints it: a blank for the sign (or "-"), then the digits.
text NumberText(double value);
// `t` padded on the right with blanks to `width` characters.
text PadRight(const text& t, std::size_t width);
text PadLeft(const text& t, std::size_t width);
// `t` without the blanks at its end, or at its start. Inline, for the advisor's words too
// (bridge/), which the web page's advisor module has without the game's code.
inline text TrimRight(const text& t) {
  const std::size_t end = t.find_last_not_of(' ');
  return end == text::npos ? text() : t.substr(0, end + 1);
}
inline text TrimLeft(const text& t) {
  const std::size_t start = t.find_first_not_of(' ');
  return start == text::npos ? text() : t.substr(start);
}
// The key read is one of the texts `a`, `b` and `c` (the later ones may be left out).
inline bool Is(const text& key, const char* a, const char* b = nullptr, const char* c = nullptr) {
  return key == a || (b && key == b) || (c && key == c);
}

// A move of a turn: throw these dice (1..5) again, write this card row, take back the latest
// full re-roll, or take back the score just written. The advisor chooses the computer's moves
// this way (--pc-strategy optimal), and an observer hears of a human's (--analyse).
struct TurnMove {
  enum class Kind { kRoll, kScore, kUndo, kScoreTakenBack } kind = Kind::kRoll;
  std::vector<int> throw_dice;
  int row = 0;
};

class Game {
 public:
  // The high-score file, in the current directory.
  static constexpr const char* kHighScoreFile = "pentoro.cnf";

  explicit Game(Machine& pc) : pc_(pc) {}

  // Replaces the computer's own choice of moves (not set: the game's strategy, as always).
  void SetPcMoves(std::function<TurnMove(const GameState&)> moves) { pc_moves_ = std::move(moves); }
  // Hears of every decision of a human player: just before a roll after the first and before
  // the undo of a full re-roll, with the state as the player decided; just after a score is
  // written (CodeKey names the box) and just before a score is taken back.
  void SetDecisionObserver(std::function<void(const GameState&, const TurnMove&)> observer) {
    observer_ = std::move(observer);
  }

  GameState& State() { return s_; }
  const GameState& State() const { return s_; }
  bool Exited() const { return exited_; }
  std::string DumpState() const { return s_.DumpJson(exited_); }

  // ---- start-up and shutdown (game/Startup.cpp)
  void ProgramEntry();  // never returns: the run ends through Machine::EndProgram
  void Restart();
  void SetUpDisplay();
  void ArmKeyTraps();
  [[noreturn]] void ExitToDos();
  // At the end of the run: says so when finished games could not be written to the high-score
  // file (a file that refuses writing was said to at the time, and is not named again).
  void ReportUnsavedGames();

  // ---- game flow
  void PlayerSetup();  // game/PlayerSetup.cpp
  void GameLoop();     // game/GameLoop.cpp
  // game/TurnCommands.cpp
  void TurnInput();
  void DispatchCommand();
  void ConfirmQuit();
  void PollMouse();
  // Reads the pointer into MouseX, MouseY and MouseButtons; true for a press that
  // ClickLatch has not seen yet (the latch opens again once every button is up).
  bool PointerPressed();
  void MapClick();
  // game/Dice.cpp
  void DrawFace();
  void ThrowAll();
  void ClearMarks();
  void ToggleMark(int n);
  // game/EndOfGame.cpp
  void EndOfGame();
  void AnnounceWinner();
  void AskSamePlayers();

  // ---- scoring (rules/Scoring.cpp), score entry and its undo (rules/ScoreEntry.cpp), the high
  // scores (rules/HighScoreTables.cpp) and their New High line (screen/HighScoreList.cpp)
  void CountUpperFace();
  void ScoreThreeOfAKind();
  void ScoreFourOfAKind();
  void ScoreFullHouse();
  void ScoreStraight();
  void ScorePentoro();
  void ScoreChance();
  void EnterScore();
  void ShowBoxFull();
  void UndoScore();
  void BlankTotalFields();
  void UpdateHighScores();
  void ShowNewHigh();

  // ---- the computer player (computer/)
  void ComputerTurn();
  void PcEvaluate();
  void StraightPlan();
  void FullHousePlan();
  void PickRemark();

  // ---- score card (rules/ScoreCard.cpp, screen/CardValues.cpp, rules/HighScoreFile.cpp)
  void UpdateTotals();
  void DrawCardValues();
  void LoadHighScores();

  // ---- board and dice (screen/Board.cpp, screen/DiceGraphics.cpp)
  void DrawBoard();
  void DrawBoardPanels();
  void DrawTitlePanel();
  void ClearMessageField();
  void SetTextColor(single color);
  void DrawDieBody();
  void DrawDieBlank();
  void DrawDie();
  void ShowRoll();
  void BlankAllDice();
  void ShowBanner();   // screen/Banner.cpp
  void RedrawBoard();  // screen/RedrawBoard.cpp

  // ---- key trap handlers (screen/)
  void ShowHelp();
  void ToggleSound();
  void StepSpeed();
  void ToggleMessages();
  void ToggleMouse();
  void DosShell();  // screen/Shell.cpp
  void RunCommandInterpreter();

  // ---- helpers shared by the routines (screen/Drawing.cpp, game/Pause.cpp, rules/Scoring.cpp)
  // A filled box in board space: y values are scaled by YScale (in double, handed on as a
  // single), x never.
  void Box(double x1, double y1, double x2, double y2, single color);
  void PrintAt(int row, int column, const text& what, bool end_line = false);
  void Beep() { pc_.Sound(1000, 2); }
  // Seconds since `start` on the time-of-day clock, across midnight too.
  double ElapsedSince(double start);
  // A pause: WaitUntil := clock + seconds, then wait (key traps run meanwhile) until that
  // much time has passed.
  void Pause(double seconds);
  // A 14-character message in the message field at (2, 29): the box in `fill` (FillRed for a
  // warning, FillCyan for a notice), the text in `colour` (4 or 11), then colour 2 again.
  void ShowMessage(const text& message, single fill, single colour);
  // The five dice are all alike.
  bool FiveAlike() const;
  int DiceSum() const;
  // Row `row` of the working card is free.
  bool RowEmpty(int row) const { return s_.TurnCard[static_cast<std::size_t>(row)] == EmptyCell; }
  single RowValue(int row) const {
    return static_cast<single>(Val(s_.TurnCard[static_cast<std::size_t>(row)]));
  }

 private:
  // State local to one call of GameLoop (it lives as long as the call).
  struct GameLoopLocals {
    single BestTotal = 0;
    single TieTotal = 0;
    single RepeatGame = 0;
    single LeftBottom = 0;
    single RightBottom = 0;
    Framebuffer::Image ScreenSave;
  };
  // Locals of PcEvaluate that its sub-steps share.
  struct PcEvaluateLocals {
    std::array<single, 7> PairFlag{};
    single BestFace = 0;
  };
  // The steps of one turn of GameLoop, and what the end of game decided.
  void OneTurn();
  void StandingsRefresh(bool first_turn);
  void WaitForNext();
  void WaitForTurnEndKey();
  enum class EndChoice { kNone, kSamePlayers, kNewPlayers };
  EndChoice end_choice_ = EndChoice::kNone;

  // ---- end of game helpers (game/EndOfGame.cpp, rules/HighScoreTables.cpp,
  // screen/HighScoreList.cpp, rules/HighScoreFile.cpp)
  void FindLeader();          // BestTotal, TieTotal and WinnerName from the grand totals
  void WaitForAgainAnswer();  // AgainAnswer := the next key, or "Y" for a click
  // A finished game as the tables take it: its date and each player's name and total.
  struct FinishedGame {
    text date;
    std::vector<std::pair<text, text>> results;
  };
  void EnterGame(const FinishedGame& game);
  void EnterTopScore(const text& name, const text& total, const text& date);
  void EnterPlayerStats(const text& name, const text& total);
  void DrawHighScoreList();
  void ReadHighScores(const RecordFile& file);  // records 1 to 20 into the tables
  void WriteHighScores(RecordFile& file);
  // Games finished and not yet in the file (its write failed, or another program held it past
  // the wait): every update enters them again into what the file holds by then, so that they
  // are neither lost nor written over what other programs wrote meanwhile.
  std::vector<FinishedGame> unsaved_games_;
  bool unsaved_refused_ = false;  // the file refuses writing, as was said when it did
  // The tables as last read from the file or written to it: what an update of a file that
  // cannot be read starts from.
  decltype(GameState::HighScoreName) read_names_{};
  decltype(GameState::HighScoreTail) read_tails_{};
  std::string write_problem_;  // said once, not again at every game while it lasts

  // The joker restriction of the lower boxes: a further five-of-a-kind must go to its face's
  // upper box while that box is free. Sets IllegalMove and returns true when it refuses.
  bool JokerRefused();

  // ---- computer player helpers (computer/)
  // The steps of PcEvaluate in their order. Each returns true when it ended the evaluation,
  // with a row written and ScoreDone = 1, or with a roll asked for in CommandKey.
  bool PcFiveOfAKind();     // the Pentoro row, or a further five alike placed as a joker
  bool StraightPlanEnds();  // StraightPlan's body; run first it may score or roll
  bool PcSmallStraight();
  bool PcFullHouse();
  bool PcFourOfAKind();     // keep the four, else an upper row or Four of a kind
  bool PcThreeOfAKind();    // keep the three, else an upper row or Three of a kind
  bool PcUpperSection();    // random remark, face evaluation, the plans and keeps
  void PcFaceEvaluation();  // FaceCount, UpperFull, KindsDone, BestFace, BestCount
  bool PcThirdRoll();       // the choice among the upper rows, Chance and a zero Pentoro
  void PcSacrifice();       // Chance, else a zero in a lower row, else the first upper row
  // One step of the computer's turn by the moves of pc_moves_ (computer/PcMoves.cpp).
  void TurnMovesStep();
  void PcScoreRow(int row);
  // The common actions of the steps.
  void PcScoreAndEnd();
  void PcMarkDie(int die);
  void PcRoll();
  void PcWriteRow(int row, single value);
  // The row is used and its value is `value` (so " 0" is scratched and EmptyCell is not).
  bool PcRowReads(int row, single value) const;
  // Remark `pick` (1..24) as shown, naming player `named_player` for picks 16..24.
  text RemarkText(int pick, int named_player) const;

  // ---- help and settings helpers (screen/Help.cpp)
  // The frame of a help page on a cleared drawing page, then page `page`'s (1..3) lines.
  void HelpPageFrame();
  void HelpPageText(int page);
  // Waits for a key or a click (a click only while the computer is not playing) in HelpKey.
  void HelpPageWait();

  Machine& pc_;
  GameState s_;
  std::function<TurnMove(const GameState&)> pc_moves_;
  std::function<void(const GameState&, const TurnMove&)> observer_;
  void Observe(TurnMove::Kind kind);
  bool exited_ = false;
  GameLoopLocals loop_;
  PcEvaluateLocals pc_eval_;
};

}  // namespace pentoro
