// The report of --analyse as text and as an HTML page whose pictures are SVG drawn here.
#include "cli/AnalyseReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "bridge/Coach.h"
#include "platform/devices/Framebuffer.h"

namespace pentoro {

namespace {

// Rounds to the given number of decimals and cuts the text at 47 characters to fit the buffer. The
// SVG coordinates are made here too and need a dot, so the numeric locale has to be one that
// writes a decimal point.
std::string Fixed(double v, int decimals = 2) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

// The words go into the text report, the page's table and the chart legend without escaping, so
// they must stay free of markup characters.
const char* KindWords(JudgedDecision::Kind kind) {
  switch (kind) {
    case JudgedDecision::Kind::kKeep:
      return "dice to keep";
    case JudgedDecision::Kind::kScore:
      return "box to score";
    case JudgedDecision::Kind::kTakeBack:
      return "taking back a full re-roll";
  }
  return "";
}

// This order sets the rows of both reports and the legend of LossChart, which counts on kTakeBack
// being last when it places the caption that follows.
constexpr JudgedDecision::Kind kKinds[] = {
    JudgedDecision::Kind::kKeep, JudgedDecision::Kind::kScore, JudgedDecision::Kind::kTakeBack};

// Counts and summed loss for a set of decisions. An empty set divides by nothing: its mean loss is
// 0 and its share is 100%. With 7 optimal of 8 and 2 points lost, Share gives 87.5 and MeanLoss
// 0.25.
struct Totals {
  std::size_t count = 0, optimal = 0;
  double lost = 0;
  double MeanLoss() const { return count == 0 ? 0 : lost / static_cast<double>(count); }
  double Share() const {
    return count == 0 ? 100.0 : 100.0 * static_cast<double>(optimal) / static_cast<double>(count);
  }
};

// A null kind takes in every decision; otherwise only those of that kind are summed.
Totals Sum(const std::vector<JudgedDecision>& decisions, const JudgedDecision::Kind* kind) {
  Totals t;
  for (const JudgedDecision& d : decisions) {
    if (kind && d.kind != *kind) continue;
    ++t.count;
    // Optimal() adds as 0 or 1, so this counts the optimal decisions.
    t.optimal += d.Optimal();
    t.lost += d.Loss();
  }
  return t;
}

// The costliest decisions that lost anything, at most three, costliest first (the earlier of
// equal ones first).
std::vector<const JudgedDecision*> Costliest(const std::vector<JudgedDecision>& decisions) {
  // Holds pointers into the caller's vector, so the result is good only as long as that vector
  // lives and is not changed.
  std::vector<const JudgedDecision*> order;
  for (const JudgedDecision& d : decisions)
    if (!d.Optimal()) order.push_back(&d);
  // The sort has to be stable: std::sort would leave decisions of equal loss in no certain order.
  std::stable_sort(
      order.begin(), order.end(),
      [](const JudgedDecision* a, const JudgedDecision* b) { return a->Loss() > b->Loss(); });
  // The test matters because resize also grows: a list of one would be filled up with null
  // pointers, which the callers would then dereference.
  if (order.size() > 3) order.resize(3);
  return order;
}

// Why the best move beats the move made, in a line: where each leads.
std::string Why(const JudgedDecision& d) {
  return d.best + " leads to " + Fixed(d.best_value) + " at the end on average, " + d.taken +
         " to " + Fixed(d.taken_value);
}

// The result is plain text with an apostrophe in it, so the page passes it through Html while
// LessonsText prints it as it is.
std::string Proficiency(const Totals& t) {
  std::string line = Fixed(t.Share(), 1) + "% of decisions optimal, mean loss " +
                     Fixed(t.MeanLoss()) + " points a decision";
  // The comparison uses the unrounded mean, not the two decimals shown. The 0.2 is spelled out in
  // both texts, so a change to kExpertMeanLoss has to be made in them as well.
  return line + (t.MeanLoss() < kExpertMeanLoss ? ": an expert's play (under 0.2)"
                                                : " (under 0.2 marks an expert)");
}

// The card's rows in the order the game draws them, upper section then lower.
struct CardRow {
  int row;  // 1..14, or a total: -1 upper total, -2 bonus, -3 lower total, -4 grand total
  const char* label;
};
// Positive rows are indexes into PlayerReport::card; negative ones tell CardText which total to
// work out. The split between the two tables matches the ranges 1..6 and 7..14 summed there.
constexpr CardRow kUpperRows[] = {{1, "Aces"},  {2, "Twos"},  {3, "Threes"},       {4, "Fours"},
                                  {5, "Fives"}, {6, "Sixes"}, {-1, "Upper total"}, {-2, "Bonus"}};
// With ten rows this is the longer column, and CardPicture's height is set for exactly ten.
constexpr CardRow kLowerRows[] = {
    {7, "Three of a kind"}, {8, "Four of a kind"}, {9, "House"},   {10, "Small straight"},
    {11, "Large straight"}, {12, "Pentoro"},       {13, "Chance"}, {14, "Bonus Pentoro"},
    {-3, "Lower total"},    {-4, "Grand total"}};

// The number a card text holds, or -1 for a blank (or no number).
int CardNumber(const std::string& text) {
  // Spaces are skipped wherever they stand, so padded text such as " 25" gives 25.
  int value = 0;
  bool digits = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      digits = true;
      // Stopping here keeps the int from overflowing: value is at most 100000 before the next
      // digit, so it can reach 1000009 at the most.
      if (value > 100000) return -1;
    } else if (c != ' ') {
      // Any other character, a minus sign included, makes the whole text no number, even after
      // digits were read.
      return -1;
    }
  }
  // The flag tells a box scored with 0, which gives 0, from a blank one, which gives -1.
  return digits ? value : -1;
}

// The text of a card row, totals worked out from the boxes ("" for a blank box).
std::string CardText(const PlayerReport& p, int row) {
  if (row > 0) {
    const int v = CardNumber(p.card[static_cast<std::size_t>(row)]);
    // A blank box stays empty while a box scored with 0 shows "0". Going through the number also
    // drops the padding of the card's text.
    return v < 0 ? "" : std::to_string(v);
  }
  // Adds the boxes first..last, both included. A blank box gives -1, which max turns into 0 so
  // that it doesn't lower the total.
  auto sum = [&](int first, int last) {
    int total = 0;
    for (int r = first; r <= last; ++r)
      total += std::max(0, CardNumber(p.card[static_cast<std::size_t>(r)]));
    return total;
  };
  const int upper = sum(1, 6);
  // The bonus starts at exactly 63, which is three of each face: 3 * (1+2+3+4+5+6). An upper total
  // of 62 gives 0, 63 gives 35.
  const int bonus = upper >= 63 ? 35 : 0;
  const int lower = sum(7, 14);
  // Whatever is not -1, -2 or -3 ends as the grand total. With 65 in the upper boxes and 180 in
  // the lower ones that is 65 + 35 + 180 = 280.
  const int value = row == -1   ? upper
                    : row == -2 ? bonus
                    : row == -3 ? lower
                                : upper + bonus + lower;
  return std::to_string(value);
}

// Text for HTML: the markup characters escaped, the card's code page 437 letters as UTF-8.
std::string Html(const std::string& text) {
  // Works byte by byte, which fits code page 437 with its one byte a character. UTF-8 text must go
  // through HtmlUtf8 instead, or each byte of a multi-byte letter would be converted by itself.
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        // The casts are needed because char may be signed: byte 0x82 would be -126 and miss the
        // first test. Bytes below 0x20 are converted as well, since code page 437 has pictures for
        // them.
        if (static_cast<unsigned char>(c) >= 0x80 || static_cast<unsigned char>(c) < 0x20)
          out += Cp437ToUtf8(static_cast<std::uint8_t>(c), false);
        else
          out += c;
    }
  }
  return out;
}

// Text for a file name shown in the page: UTF-8 kept, markup escaped.
std::string HtmlUtf8(const std::string& text) {
  // Bytes from 0x80 up are copied unchanged, which keeps multi-byte letters whole, and control
  // characters such as a newline become spaces. The apostrophe is left as it is, so the result
  // belongs in element text, where the page puts it, and not in a single-quoted attribute.
  std::string out;
  for (const char c : text) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else if (c == '"')
      out += "&quot;";
    else if (static_cast<unsigned char>(c) < 0x20)
      out += ' ';
    else
      out += c;
  }
  return out;
}

// The bars and the legend of LossChart both take their colour from here, so they stay in step.
const char* KindColour(JudgedDecision::Kind kind) {
  switch (kind) {
    case JudgedDecision::Kind::kKeep:
      return "#d08a00";
    case JudgedDecision::Kind::kScore:
      return "#c0392b";
    case JudgedDecision::Kind::kTakeBack:
      return "#7d3c98";
  }
  return "#000";
}

constexpr const char* kBestColour = "#1e8449";
constexpr const char* kTakenColour = "#2e5cb8";

// Numbers for ticks: a step of 1, 2 or 5 times a power of ten that gives about `ticks` of them.
double TickStep(double span, int ticks) {
  // The span must be above zero, since the logarithm below has no finite value for 0. The callers
  // see to it by padding the range or setting a least height, and by leaving out players without
  // decisions.
  const double raw = span / ticks;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  // Tries the round steps in rising order and takes the first that is not below the raw one, so at
  // most `ticks` whole steps fit in the span. A span of 13 with 5 ticks has a raw step of 2.6 and
  // gives 5.
  for (const double m : {1.0, 2.0, 5.0})
    if (raw <= m * power) return m * power;
  // Reached when the raw step is above 5 times the power: a span of 34 with 5 ticks has a raw step
  // of 6.8 and gives 10.
  return 10 * power;
}

constexpr int kChartWidth = 760, kChartHeight = 280;
// The margins leave a plot of 688 by 216. The top one holds the legend, the left one the value
// labels, the bottom one the decision numbers and the caption under them.
constexpr int kLeft = 56, kRight = 16, kTop = 28, kBottom = 36;

// The x of decision i (0-based) of n in a chart.
double XOf(std::size_t i, std::size_t n) {
  const double inner = kChartWidth - kLeft - kRight;
  // A single decision is put in the middle, at x 400, which also avoids dividing by n - 1 = 0.
  // Otherwise the first and last decisions lie on the plot's edges: of 5, the second is at 56 +
  // 688 / 4 = 228.
  return n <= 1 ? kLeft + inner / 2
                : kLeft + inner * static_cast<double>(i) / static_cast<double>(n - 1);
}

std::string XAxis(std::size_t n) {
  std::string svg;
  const int bottom = kChartHeight - kBottom;
  svg += "<line x1=\"" + std::to_string(kLeft) + "\" y1=\"" + std::to_string(bottom) + "\" x2=\"" +
         std::to_string(kChartWidth - kRight) + "\" y2=\"" + std::to_string(bottom) +
         "\" stroke=\"#444\"/>\n";
  // For few decisions the tick step can be a fraction: 3 give 0.5, which the cast cuts to 0.
  // Without the lower limit of 1 the loop below would not end.
  const std::size_t step =
      std::max<std::size_t>(1, static_cast<std::size_t>(TickStep(static_cast<double>(n), 10)));
  for (std::size_t i = 0; i < n; i += step) {
    const std::string x = Fixed(XOf(i, n), 1);
    // Labels count from 1 while i counts from 0, matching the # column of the page's table. For 13
    // decisions the step is 2 and the labels are 1, 3, 5 up to 13.
    svg += "<text x=\"" + x + "\" y=\"" + std::to_string(bottom + 16) +
           "\" text-anchor=\"middle\" font-size=\"11\">" + std::to_string(i + 1) + "</text>\n";
  }
  svg += "<text x=\"" + std::to_string((kChartWidth + kLeft) / 2) + "\" y=\"" +
         std::to_string(kChartHeight - 4) +
         "\" text-anchor=\"middle\" font-size=\"12\">decision</text>\n";
  return svg;
}

// Horizontal grid lines and labels for values lo..hi mapped by `y`.
template <typename Y>
std::string YAxis(double lo, double hi, Y y, int decimals) {
  std::string svg;
  const double step = TickStep(hi - lo, 5);
  // Starts at the first multiple of the step that is not below lo: for 183..217 the step is 10 and
  // the lines are at 190, 200 and 210. The small allowance keeps a line at hi that the repeated
  // addition has pushed slightly past it.
  for (double v = std::ceil(lo / step) * step; v <= hi + step * 1e-9; v += step) {
    const std::string at = Fixed(y(v), 1);
    svg += "<line x1=\"" + std::to_string(kLeft) + "\" y1=\"" + at + "\" x2=\"";
    svg += std::to_string(kChartWidth - kRight) + "\" y2=\"" + at + "\" stroke=\"#ddd\"/>\n";
    // The 4 added to y moves the text's baseline down, so that the digits are centred on their
    // grid line.
    svg += "<text x=\"" + std::to_string(kLeft - 6) + "\" y=\"" + Fixed(y(v) + 4, 1) +
           "\" text-anchor=\"end\" font-size=\"11\">" + Fixed(v, decimals) + "</text>\n";
  }
  return svg;
}

// Writes only the opening tag; the caller adds the closing one. The id and label are put into
// attributes unescaped, so they must hold no markup. The viewBox equals the size, so one unit in
// the drawing is one pixel.
std::string SvgOpen(const char* id, int width, int height, const std::string& label) {
  return "<svg id=\"" + std::string(id) + "\" class=\"chart\" width=\"" + std::to_string(width) +
         "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) +
         " " + std::to_string(height) + "\" role=\"img\" aria-label=\"" + label + "\">\n";
}

// The expected final score after each decision: the move made against the best.
std::string ValueChart(const std::vector<JudgedDecision>& ds, const std::string& id) {
  // Reads the first decision, so ds must not be empty; ReportHtml leaves out players without
  // decisions before it gets here.
  double lo = ds.front().taken_value, hi = lo;
  for (const JudgedDecision& d : ds) {
    lo = std::min({lo, d.taken_value, d.best_value});
    hi = std::max({hi, d.taken_value, d.best_value});
  }
  // The padding is 8% of the range but at least 2 points. That least amount keeps hi above lo when
  // all values are equal, which the division in y and the tick step both need. A range of 190..240
  // becomes 186..244.
  const double pad = std::max(2.0, (hi - lo) * 0.08);
  lo -= pad;
  hi += pad;
  // SVG's y grows downwards, so hi lands at 28, the top of the plot, and lo at 244, the bottom.
  // The lambda refers to lo and hi, so they must have their final values before it is called.
  auto y = [&](double v) { return kTop + (kChartHeight - kTop - kBottom) * (hi - v) / (hi - lo); };
  std::string svg = SvgOpen(("values-" + id).c_str(), kChartWidth, kChartHeight,
                            "expected final score after every decision");
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n";
  svg += YAxis(lo, hi, y, 0);
  svg += XAxis(ds.size());
  // Draws one of the two series as a line through its points, with a dot on each. A line of one
  // point shows nothing, so for a single decision the dot is all there is to see.
  auto line = [&](bool best, const char* colour, const char* cls) {
    std::string points;
    for (std::size_t i = 0; i < ds.size(); ++i) {
      if (!points.empty()) points += ' ';
      points += Fixed(XOf(i, ds.size()), 1) + "," +
                Fixed(y(best ? ds[i].best_value : ds[i].taken_value), 1);
    }
    std::string out = "<polyline class=\"" + std::string(cls) + "\" fill=\"none\" stroke=\"" +
                      colour + "\" stroke-width=\"2.5\" points=\"" + points + "\"/>\n";
    for (std::size_t i = 0; i < ds.size(); ++i)
      out += "<circle cx=\"" + Fixed(XOf(i, ds.size()), 1) + "\" cy=\"" +
             Fixed(y(best ? ds[i].best_value : ds[i].taken_value), 1) + "\" r=\"3\" fill=\"" +
             colour + "\"/>\n";
    return out;
  };
  // Drawn first so that the move made lies on top: where both values agree, only the colour of the
  // move made is seen.
  svg += line(true, kBestColour, "best");
  svg += line(false, kTakenColour, "taken");
  svg += "<text x=\"" + std::to_string(kLeft) + "\" y=\"16\" font-size=\"12\" fill=\"" +
         kBestColour + "\">&#9632; the best move</text>\n";
  svg += "<text x=\"" + std::to_string(kLeft + 120) + "\" y=\"16\" font-size=\"12\" fill=\"" +
         kTakenColour + "\">&#9632; the move made</text>\n";
  svg += "<text x=\"" + std::to_string(kLeft + 250) +
         "\" y=\"16\" font-size=\"12\" fill=\"#444\">expected final score after each "
         "decision</text>\n";
  return svg + "</svg>\n";
}

// The points each decision lost, one bar each, coloured by kind.
std::string LossChart(const std::vector<JudgedDecision>& ds, const std::string& id) {
  double hi = 0;
  for (const JudgedDecision& d : ds) hi = std::max(hi, d.Loss());
  // A least height of 1 keeps y from dividing by zero when nothing was lost. Larger losses get 10%
  // of headroom: a worst loss of 8 gives a scale up to 8.8.
  hi = hi < 1 ? 1 : hi * 1.1;
  auto y = [&](double v) { return kTop + (kChartHeight - kTop - kBottom) * (hi - v) / hi; };
  std::string svg =
      SvgOpen(("losses-" + id).c_str(), kChartWidth, kChartHeight, "points lost by each decision");
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n";
  // On a low scale the grid steps can be fractions, such as 0.2 for a height of 1, and without a
  // decimal they would be labelled with repeated whole numbers.
  svg += YAxis(0, hi, y, hi < 5 ? 1 : 0);
  const double inner = kChartWidth - kLeft - kRight;
  // The distance between neighbours as XOf places them. A single decision has no neighbour, so
  // half the plot stands in for it.
  const double slot = ds.size() <= 1 ? inner / 2 : inner / static_cast<double>(ds.size() - 1);
  // Bars take 70% of the slot within limits: 53 decisions have slots of 13.2 and bars of 9.3, two
  // decisions stop at 24, and in very long lists a bar keeps 1.5 so that it can still be seen.
  const double width = std::clamp(slot * 0.7, 1.5, 24.0);
  for (std::size_t i = 0; i < ds.size(); ++i) {
    const JudgedDecision& d = ds[i];
    // An optimal decision gets no bar, but its place stays free because x depends on i, so the
    // bars line up with the numbers on the axis.
    if (d.Optimal()) continue;
    const double top = y(d.Loss());
    // The bar is centred on the decision's x and reaches from its loss down to the line of zero.
    // The title element is shown by browsers as a tooltip.
    svg += "<rect class=\"loss\" x=\"" + Fixed(XOf(i, ds.size()) - width / 2, 1) + "\" y=\"" +
           Fixed(top, 1) + "\" width=\"" + Fixed(width, 1) + "\" height=\"" + Fixed(y(0) - top, 1) +
           "\" fill=\"" + KindColour(d.kind) + "\"><title>" + Html(PositionText(d)) + ": lost " +
           Fixed(d.Loss()) + "</title></rect>\n";
  }
  svg += XAxis(ds.size());
  int x = kLeft;
  for (const JudgedDecision::Kind kind : kKinds) {
    svg += "<text x=\"" + std::to_string(x) + "\" y=\"16\" font-size=\"12\" fill=\"" +
           KindColour(kind) + "\">&#9632; " + KindWords(kind) + "</text>\n";
    // The entries start at 56, 176 and 296. After the last one x stays put, and the caption is set
    // 200 further on, at 496, because that entry's words are longer.
    x += kind == JudgedDecision::Kind::kTakeBack ? 0 : 120;
  }
  svg += "<text x=\"" + std::to_string(x + 200) +
         "\" y=\"16\" font-size=\"12\" fill=\"#444\">points lost</text>\n";
  return svg + "</svg>\n";
}

// The card as it ended, in the game's two columns.
std::string CardPicture(const PlayerReport& p, const std::string& id) {
  // Two columns of 250 and 30 for the edges make the picture 530 wide.
  constexpr int kRowHeight = 24, kColumn = 250, kWidth = 2 * kColumn + 30;
  // 40 for the name, ten rows of 24 and 10 below make 290. A longer list of rows needs a larger
  // count here.
  constexpr int kHeight = 40 + 10 * kRowHeight + 10;
  std::string svg = SvgOpen(("card-" + id).c_str(), kWidth, kHeight, "the card as it ended");
  // A stroke is centred on the rectangle's edge, so the inset of 1 keeps the 2 wide border wholly
  // inside the picture.
  svg += "<rect x=\"1\" y=\"1\" width=\"" + std::to_string(kWidth - 2) + "\" height=\"" +
         std::to_string(kHeight - 2) +
         "\" fill=\"#0000a8\" stroke=\"#5555ff\" stroke-width=\"2\"/>\n";
  svg += "<text x=\"" + std::to_string(kWidth / 2) +
         "\" y=\"26\" text-anchor=\"middle\" font-size=\"16\" font-weight=\"bold\" "
         "fill=\"#ffff55\">" +
         Html(p.name) + "</text>\n";
  // Draws one column from a row table, with x0 as its left edge. Rows with a negative number are
  // totals and get the darker, greyer look.
  auto column = [&](const CardRow* rows, std::size_t count, int x0) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
      const int y = 40 + static_cast<int>(i) * kRowHeight;
      const bool total = rows[i].row < 0;
      out += "<rect x=\"" + std::to_string(x0) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
             std::to_string(kColumn - 10) + "\" height=\"" + std::to_string(kRowHeight - 4) +
             "\" fill=\"" + (total ? "#00007a" : "#0000d0") + "\"/>\n";
      out += "<text x=\"" + std::to_string(x0 + 8) + "\" y=\"" + std::to_string(y + 15) +
             "\" font-size=\"13\" fill=\"" + (total ? "#aaaaaa" : "#ffffff") + "\">" +
             rows[i].label + "</text>\n";
      // The score is aligned to the right end of its row, and data-row carries the number from the
      // row table. CardText gives digits or nothing, so it needs no escaping; a blank box leaves
      // an empty text element.
      out += "<text class=\"box\" data-row=\"" + std::to_string(rows[i].row) + "\" x=\"" +
             std::to_string(x0 + kColumn - 18) + "\" y=\"" + std::to_string(y + 15) +
             "\" text-anchor=\"end\" font-size=\"13\" font-weight=\"bold\" fill=\"#ffff55\">" +
             CardText(p, rows[i].row) + "</text>\n";
    }
    return out;
  };
  svg += column(kUpperRows, std::size(kUpperRows), 15);
  svg += column(kLowerRows, std::size(kLowerRows), 15 + kColumn);
  return svg + "</svg>\n";
}

}  // namespace

// Returns unescaped text for both reports; code that builds the page has to pass it through Html.
std::string PositionText(const JudgedDecision& d) {
  return "round " + std::to_string(d.round) + ", " + DiceText(d.faces) + " (" +
         RollsLeftText(d.rolls_left) + ")";
}

// Goes over the players twice, so that the totals of all of them come together after the last
// decision. A player without decisions still gets a total line, with 0 decisions and 100.0%
// optimal.
std::string DecisionListText(const std::vector<PlayerReport>& players) {
  std::string out;
  for (const PlayerReport& p : players)
    for (const JudgedDecision& d : p.decisions) {
      out += p.name + ", " + PositionText(d) + ": " + d.taken + " (" + Fixed(d.taken_value) + ")";
      out += d.Optimal() ? ", the best\n"
                         : "; best " + d.best + " (" + Fixed(d.best_value) + "), lost " +
                               Fixed(d.Loss()) + "\n";
    }
  for (const PlayerReport& p : players) {
    const Totals t = Sum(p.decisions, nullptr);
    out += p.name + ": " + std::to_string(t.count) + " decisions, " + std::to_string(t.optimal) +
           " optimal (" + Fixed(t.Share(), 1) + "%), expected points lost " + Fixed(t.lost) + "\n";
  }
  return out;
}

std::string LessonsText(const std::vector<PlayerReport>& players) {
  std::string out;
  for (const PlayerReport& p : players) {
    // Without this a player with no decisions would be told that every decision was the best.
    if (p.decisions.empty()) continue;
    out += "\n";
    const std::vector<const JudgedDecision*> costliest = Costliest(p.decisions);
    if (costliest.empty()) {
      out += p.name + ": every decision was the best\n";
    } else {
      out += p.name + ", the costliest decisions:\n";
      for (const JudgedDecision* d : costliest)
        out += "  " + PositionText(*d) + ": " + d->taken + " lost " + Fixed(d->Loss()) + "; best " +
               d->best + ": " + Why(*d) + "\n";
    }
    out += p.name + ", loss by kind of decision:\n";
    for (const JudgedDecision::Kind kind : kKinds) {
      const Totals t = Sum(p.decisions, &kind);
      // The std::string is needed because two C strings cannot be joined with +.
      out += std::string("  ") + KindWords(kind) + ": " + std::to_string(t.count) +
             (t.count == 1 ? " decision" : " decisions");
      // A kind that did not occur ends after "0 decisions", as the rest would say nothing.
      if (t.count > 0)
        out += ", " + std::to_string(t.optimal) + " optimal, " + Fixed(t.lost) + " points lost";
      out += "\n";
    }
    out += p.name + ": " + Proficiency(Sum(p.decisions, nullptr)) + "\n";
  }
  return out;
}

// Builds the whole page in memory, with its style and pictures inline. The recording's name and
// the notes go through HtmlUtf8, while player names, positions and moves go through Html as code
// page 437 text; swapping the two would garble letters beyond ASCII.
std::string ReportHtml(const std::vector<PlayerReport>& players, const std::string& recording,
                       const std::vector<std::string>& notes) {
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>Game report: " +
      HtmlUtf8(recording) +
      "</title>\n<style>\n"
      "body { font-family: sans-serif; margin: 2em auto; max-width: 820px; color: #222; }\n"
      "h1 { font-size: 1.5em; } h2 { margin-top: 2em; border-bottom: 2px solid #2e5cb8; }\n"
      "table { border-collapse: collapse; margin: 0.5em 0 1em; }\n"
      "th, td { border: 1px solid #ccc; padding: 0.2em 0.5em; text-align: left; "
      "vertical-align: top; }\n"
      "td.n { text-align: right; font-variant-numeric: tabular-nums; }\n"
      "tr.lost td { background: #fdf0ee; }\n"
      ".note { background: #fff4d6; border-left: 4px solid #d08a00; padding: 0.4em 0.8em; }\n"
      ".verdict { font-size: 1.15em; }\n"
      "svg.chart { display: block; margin: 0.5em 0 1em; }\n"
      "</style>\n</head>\n<body>\n<h1>Game report: " +
      HtmlUtf8(recording) + "</h1>\n";
  for (const std::string& note : notes) page += "<p class=\"note\">" + HtmlUtf8(note) + "</p>\n";
  int index = 0;
  for (const PlayerReport& p : players) {
    // Besides leaving out an empty section, this keeps ValueChart from reading the first element
    // of an empty list.
    if (p.decisions.empty()) continue;
    // Counts only the players shown, so the sections are numbered from 1 without gaps. The number
    // goes into the ids of the section and its pictures, which keeps them unique in the page even
    // if two players share a name.
    const std::string id = std::to_string(++index);
    const Totals t = Sum(p.decisions, nullptr);
    page += "<section class=\"player\" id=\"player-" + id + "\">\n<h2>" + Html(p.name) + "</h2>\n";
    page += "<p class=\"verdict\">" + std::to_string(t.count) + " decisions, " +
            std::to_string(t.optimal) + " optimal: " + Html(Proficiency(t)) +
            "; expected points lost in all " + Fixed(t.lost) + ".</p>\n";
    page += "<h3>Expected final score</h3>\n" + ValueChart(p.decisions, id);
    page += "<h3>Points lost</h3>\n" + LossChart(p.decisions, id);
    page += "<h3>The costliest decisions</h3>\n";
    const std::vector<const JudgedDecision*> costliest = Costliest(p.decisions);
    if (costliest.empty()) {
      page += "<p>Every decision was the best.</p>\n";
    } else {
      page +=
          "<table class=\"costliest\">\n<tr><th>Position</th><th>Move made</th><th>Best "
          "move</th><th>Lost</th><th>Why</th></tr>\n";
      for (const JudgedDecision* d : costliest)
        page += "<tr><td>" + Html(PositionText(*d)) + "</td><td>" + Html(d->taken) + "</td><td>" +
                Html(d->best) + "</td><td class=\"n\">" + Fixed(d->Loss()) + "</td><td>" +
                Html(Why(*d)) + "</td></tr>\n";
      page += "</table>\n";
    }
    page +=
        "<h3>Loss by kind of decision</h3>\n<table class=\"kinds\">\n<tr><th>Kind</th>"
        "<th>Decisions</th><th>Optimal</th><th>Points lost</th></tr>\n";
    // Each kind gets a row here, with zeros if it did not occur, so the table has the same shape
    // for every player.
    for (const JudgedDecision::Kind kind : kKinds) {
      const Totals k = Sum(p.decisions, &kind);
      page += std::string("<tr><td>") + KindWords(kind) + "</td><td class=\"n\">" +
              std::to_string(k.count) + "</td><td class=\"n\">" + std::to_string(k.optimal) +
              "</td><td class=\"n\">" + Fixed(k.lost) + "</td></tr>\n";
    }
    page += "</table>\n<h3>The card as it ended</h3>\n" + CardPicture(p, id);
    page +=
        "<h3>Every decision</h3>\n<table class=\"decisions\">\n<tr><th>#</th><th>Position"
        "</th><th>Move made</th><th>Best move</th><th>Lost</th></tr>\n";
    for (std::size_t i = 0; i < p.decisions.size(); ++i) {
      const JudgedDecision& d = p.decisions[i];
      // The number in the first column is the one on the charts' axis, so a bar or a dip can be
      // looked up here. Decisions that were not optimal get the class that tints their row.
      page += std::string("<tr") + (d.Optimal() ? "" : " class=\"lost\"") + "><td class=\"n\">" +
              std::to_string(i + 1) + "</td><td>" + Html(PositionText(d)) + "</td><td>" +
              Html(d.taken) + " (" + Fixed(d.taken_value) + ")</td><td>" +
              (d.Optimal() ? std::string("the same")
                           : Html(d.best) + " (" + Fixed(d.best_value) + ")") +
              "</td><td class=\"n\">" + Fixed(d.Loss()) + "</td></tr>\n";
    }
    page += "</table>\n</section>\n";
  }
  return page + "</body>\n</html>\n";
}

}  // namespace pentoro
