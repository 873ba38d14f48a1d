// pentoro --analyse: a recording replayed headless, every human decision judged.
#include "cli/Analyse.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#include "RunSession.h"
#include "advisor/TableCache.h"
#include "cli/AnalyseReport.h"
#include "cli/CommandLine.h"
#include "platform/devices/Fonts.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/host/OutputFile.h"
#include "platform/host/StopSignals.h"
#include "platform/machine/ExitStatus.h"
#include "platform/machine/Platform.h"

namespace pentoro {

namespace {

using namespace advisor;

// The headless back end of a replay: every face must come from the recording. A face drawn
// with none queued means the game took another path than when it was recorded.
class ReplayBackend : public HeadlessBackend {
 public:
  using HeadlessBackend::HeadlessBackend;
  std::optional<int> QueuedFace() override {
    std::optional<int> face = HeadlessBackend::QueuedFace();
    if (!face) {
      diverged_at = LastInput();
      throw RunEnd{kReplayDiverged};
    }
    return face;
  }
  // The index of the token taken last: the key or click whose command the game carries out.
  std::size_t LastInput() const { return TokensTaken() == 0 ? 0 : TokensTaken() - 1; }
  // The number of faces of the recording that the replay never drew.
  std::size_t FacesLeft() {
    std::size_t left = 0;
    while (HeadlessBackend::QueuedFace()) ++left;
    return left;
  }
  // Where faces were left: the first key or click after the <dice> tokens that hold the last
  // `left` faces taken, which was to draw them.
  std::size_t InputThatDrewTooFew(std::size_t left) const {
    std::size_t at = TokensTaken();
    for (std::size_t counted = 0; at > 0 && counted < left;) {
      const ScriptToken token = Tokens()[--at];
      if (token.kind == ScriptToken::Kind::kDice) counted += token.faces.size();
    }
    while (at < Tokens().size() && Tokens()[at].kind != ScriptToken::Kind::kKey &&
           Tokens()[at].kind != ScriptToken::Kind::kClick)
      ++at;
    return std::min(at, Tokens().size() - 1);
  }
  std::size_t ByteOf(std::size_t token) const {
    return token < Tokens().size() ? Tokens()[token].position : 0;
  }
  std::optional<std::size_t> diverged_at;  // the token at which the replay left the recording
};

std::string Trimmed(const std::string& name) {
  const auto end = name.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : name.substr(0, end + 1);
}

// The faces kept by a throw of `thrown` out of `faces`.
FaceCounts Kept(const std::array<int, 5>& faces, const std::vector<int>& thrown) {
  FaceCounts kept{};
  for (int die = 1; die <= 5; ++die)
    if (std::find(thrown.begin(), thrown.end(), die) == thrown.end())
      ++kept[static_cast<std::size_t>(faces[static_cast<std::size_t>(die - 1)])];
  return kept;
}

class Analyser {
 public:
  explicit Analyser(const ValueTable& table) : table_(table) {}

  void Observe(const GameState& s, const TurnMove& move, std::size_t token) {
    PlayerReport& me = Player(Trimmed(s.ScoreCard[static_cast<std::size_t>(s.CurrentPlayer)][0]));
    std::vector<JudgedDecision>& mine = me.decisions;
    if (move.kind == TurnMove::Kind::kScoreTakenBack) {
      // The score is not final: it is judged again when the player scores anew.
      if (!mine.empty() && mine.back().kind == JudgedDecision::Kind::kScore) mine.pop_back();
      return;
    }
    if (move.kind == TurnMove::Kind::kScore)
      for (std::size_t r = 1; r < me.card.size(); ++r) me.card[r] = s.TurnCard[r];
    std::string why;
    const std::optional<TurnPosition> turn =
        TurnFromState(s, why, move.kind == TurnMove::Kind::kScore);
    if (!turn) return;
    const std::vector<Option> options = Advise(table_, *turn);
    // All five marked and rolled is no full re-roll: it cannot be taken back. The advice lists
    // it apart only where that makes a difference.
    bool all_marked = s.DiscardMark[0] != 0;
    for (std::size_t die = 1; die <= 5; ++die) all_marked = all_marked && s.DiscardMark[die] == 1;
    const Option* taken = nullptr;
    for (const bool marked : {all_marked, false}) {
      for (const Option& o : options) {
        const bool same =
            move.kind == TurnMove::Kind::kRoll
                ? o.kind == Option::Kind::kRoll && o.all_marked == marked &&
                      Kept(turn->faces, o.throw_dice) == Kept(turn->faces, move.throw_dice)
            : move.kind == TurnMove::Kind::kScore
                ? o.kind == Option::Kind::kScore && o.box == move.row - 1
                : o.kind == Option::Kind::kUndo;
        if (same && !taken) taken = &o;
      }
    }
    if (!taken || options.empty()) return;
    const Option& best = options.front();
    JudgedDecision d;
    d.kind = taken->kind == Option::Kind::kUndo || best.kind == Option::Kind::kUndo
                 ? JudgedDecision::Kind::kTakeBack
             : taken->kind == Option::Kind::kScore ? JudgedDecision::Kind::kScore
                                                   : JudgedDecision::Kind::kKeep;
    d.round = static_cast<int>(s.RoundNumber);
    d.faces = turn->faces;
    d.rolls_left = turn->RollsLeft();
    d.taken = taken->action;
    d.best = best.action;
    d.taken_value = taken->value;
    d.best_value = best.value;
    d.token = token;
    mine.push_back(d);
  }

  // Forgets every decision made at token `token` or later (the replay left the recording
  // there); returns the first one forgotten, if any, with its player.
  std::optional<std::pair<std::string, JudgedDecision>> ForgetFrom(std::size_t token) {
    std::optional<std::pair<std::string, JudgedDecision>> first;
    for (PlayerReport& p : players_) {
      auto& ds = p.decisions;
      const auto cut = std::find_if(ds.begin(), ds.end(),
                                    [&](const JudgedDecision& d) { return d.token >= token; });
      if (cut != ds.end() && (!first || cut->token < first->second.token))
        first = std::make_pair(p.name, *cut);
      ds.erase(cut, ds.end());
    }
    return first;
  }

  std::size_t Decisions(const std::string& name) const {
    for (const PlayerReport& p : players_)
      if (p.name == name) return p.decisions.size();
    return 0;
  }
  std::size_t Decisions() const {
    std::size_t n = 0;
    for (const PlayerReport& p : players_) n += p.decisions.size();
    return n;
  }
  const std::vector<PlayerReport>& Players() const { return players_; }

 private:
  PlayerReport& Player(const std::string& name) {
    for (PlayerReport& p : players_)
      if (p.name == name) return p;
    players_.push_back(PlayerReport{name, {}, {}});
    return players_.back();
  }
  const ValueTable& table_;
  std::vector<PlayerReport> players_;  // in order of play
};

// The first byte of `text` that no recording holds (a control character other than a tab or
// a line end), or npos.
std::size_t BinaryByte(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F) return i;
  }
  return std::string::npos;
}

// A recording cut while it was written ends inside its last token: an '<' that nothing closes
// and no other token follows.
bool CutInsideLastToken(const std::string& text, const ScriptError& error) {
  return error.position < text.size() && text[error.position] == '<' &&
         text.find_first_of("<>", error.position + 1) == std::string::npos;
}

// The token at byte `at` of the recording as written there.
std::string TokenText(const std::string& text, std::size_t at) {
  if (at >= text.size()) return "";
  std::size_t end = at + 1;
  if (text[at] == '<') {
    const std::size_t close = text.find('>', at);
    end = close == std::string::npos ? text.size() : close + 1;
  } else {
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  }
  return QuotedExcerpt(text.substr(at, end - at));
}

}  // namespace

int AnalyseRecording(const AdvisorFlags& flags) {
  const std::optional<std::string> contents = ReadCommandFile(flags, "analyse");
  if (!contents) return kUsageError;
  auto refuse = [&](const std::string& why) {
    std::fprintf(stderr, "pentoro: --analyse: %s: %s\n", flags.file.c_str(), why.c_str());
    return kUsageError;
  };
  if (contents->find_first_not_of(" \t\r\n") == std::string::npos) return refuse("it is empty");
  if (const std::size_t at = BinaryByte(*contents); at != std::string::npos)
    return refuse("not a recording (binary data at byte " + std::to_string(at) + ")");
  // A recording is data, often someone else's: its snapshot tokens would write where they
  // name, and the keys it typed into the command interpreter would run as commands here.
  Script script;
  ScriptError error;
  std::vector<std::string> notes;
  if (!ParseScript(*contents, script, error, Snapshots::kRefused)) {
    const ScriptError cut = error;
    if (!CutInsideLastToken(*contents, cut) ||
        !ParseScript(contents->substr(0, cut.position), script, error, Snapshots::kRefused))
      return refuse(error.message);
    notes.push_back("The recording ends inside a token at byte " + std::to_string(cut.position) +
                    " ('" + QuotedExcerpt(contents->substr(cut.position)) +
                    "'): cut short while it was written; analysed up to that token.");
  }
  bool dice = false;
  for (std::size_t i = 0; i < script.size() && !dice; ++i)
    dice = script[i].kind == ScriptToken::Kind::kDice;
  if (!dice) return refuse("not a recording of a game (no die is rolled in it)");
  // The page is written after the replay, which runs in a directory of its own.
  std::filesystem::path html;
  if (!flags.html.empty()) {
    std::error_code ec;
    html = std::filesystem::absolute(flags.html, ec);
    if (ec) {
      std::fprintf(stderr, "pentoro: --analyse: cannot write %s (%s)\n", flags.html.c_str(),
                   ec.message().c_str());
      return kOutputFailed;
    }
  }
  std::string font_error;
  const std::optional<Fonts> fonts = Fonts::Load(Fonts::RomPath(), font_error);
  if (!fonts) {
    std::fprintf(stderr, "pentoro: %s\n", font_error.c_str());
    return kCannotStart;
  }
  const auto table = std::make_shared<const ValueTable>(LoadOrSolve(Rules::kGame));
  Analyser analyser(*table);

  // The game writes its high-score file in the current directory: the replay gets one of
  // its own, so the player's list stays as it is. Its path is absolute, so that it can be
  // removed from anywhere, and the stop signals end the replay rather than the process, so
  // that it is removed then too.
  CatchStopSignals();
  const char* tmpdir = std::getenv("TMPDIR");
  const std::string folder = tmpdir && *tmpdir ? tmpdir : "/tmp";
  std::string name = folder + (folder.back() == '/' ? "" : "/") + "pentoro-analyse-XXXXXX";
  std::error_code ec;
  std::filesystem::path scratch;
  if (::mkdtemp(name.data())) {
    scratch = std::filesystem::absolute(name, ec);
    if (ec) ::rmdir(name.c_str());
  }
  if (scratch.empty() || ec || ::chdir(scratch.c_str()) != 0) {
    std::fprintf(stderr, "pentoro: --analyse: no scratch directory for the replay in %s (%s)\n",
                 QuotedExcerpt(folder).c_str(), ec ? ec.message().c_str() : std::strerror(errno));
    if (!scratch.empty()) std::filesystem::remove(scratch, ec);
    return kCannotStart;
  }
  ReplayBackend backend(std::move(script), HeadlessOptions{});
  std::string player_then;  // whose turn it was when the replay ended
  int round_then = 0;
  SessionOptions session;
  session.machine.adapter = flags.cga ? Adapter::kCga : Adapter::kEga;
  session.machine.mouse = !flags.no_mouse;
  session.machine.command_interpreter = false;
  session.machine.seed = 0;
  session.report_unsaved_games = false;
  SessionHooks hooks;
  hooks.start = [&](Platform&, Game& game) {
    if (flags.pc_optimal) game.SetPcMoves(OptimalPcMoves(table));
    game.SetDecisionObserver([&analyser, &backend](const GameState& s, const TurnMove& move) {
      analyser.Observe(s, move, backend.LastInput());
    });
  };
  hooks.end = [&](Platform&, const Game& game, int status) {
    const GameState& s = game.State();
    const auto current = static_cast<std::size_t>(s.CurrentPlayer);
    if (current < s.ScoreCard.size()) player_then = Trimmed(s.ScoreCard[current][0]);
    round_then = static_cast<int>(s.RoundNumber);
    return status;
  };
  int status = RunSession(backend, *fonts, session, hooks);
  std::filesystem::remove_all(scratch, ec);
  if (StopSignal() != 0) return SignalStatus(StopSignal());

  // Where the replay left the recording: a face drawn with none left, or faces never drawn.
  std::optional<std::size_t> diverged = backend.diverged_at;
  if (!diverged)
    if (const std::size_t left = backend.FacesLeft()) diverged = backend.InputThatDrewTooFew(left);
  std::string divergence;
  if (diverged) {
    std::string who = player_then;
    int round = round_then;
    if (const auto first = analyser.ForgetFrom(*diverged)) {
      who = first->first;
      round = first->second.round;
    }
    const std::size_t at = backend.ByteOf(*diverged);
    divergence = "The replay diverges from the recording at decision " +
                 std::to_string(analyser.Decisions(who) + 1) + " of " + who + " (round " +
                 std::to_string(round) + "), token '" + TokenText(*contents, at) + "' at byte " +
                 std::to_string(at) +
                 ": the game drew other dice than it holds (made with other flags or another "
                 "version?); nothing from there on is judged.";
  } else if (analyser.Decisions() == 0) {
    return refuse("no decision of a human player in it (no game played, or the computer's alone)");
  }

  for (const std::string& note : notes) std::printf("%s\n", note.c_str());
  std::printf("%s", DecisionListText(analyser.Players()).c_str());
  if (!divergence.empty()) std::printf("%s\n", divergence.c_str());
  std::printf("%s", LessonsText(analyser.Players()).c_str());
  std::fflush(stdout);
  if (!html.empty()) {
    if (!divergence.empty()) notes.push_back(divergence);
    std::string why;
    const std::string recording = std::filesystem::path(flags.file).filename().string();
    if (!WriteOutputFile(html.string(), ReportHtml(analyser.Players(), recording, notes), why)) {
      std::fprintf(stderr, "pentoro: --analyse: %s\n", why.c_str());
      if (status == kExitNormal && !diverged) status = kOutputFailed;
    }
  }
  if (diverged) return kReplayDiverged;
  return status;
}

}  // namespace pentoro
