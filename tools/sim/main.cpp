// carrowby-sim: plays whole games headless with the computer rules in all
// four seats, checks every step against the rules and prints a summary.

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "game/flow/Engine.h"
#include "game/flow/ExpertSeat.h"
#include "game/flow/HandTrace.h"
#include "game/rules/Contracts.h"
#include "game/rules/Random.h"
#include "lib/core/Helpers.h"
#include "tools/sim/Checks.h"
#include "tools/sim/Duplicate.h"
#include "tools/sim/RandomSeat.h"
#include "tools/sim/RecordCheck.h"

namespace carrowby::sim {

namespace {

// A game still undecided after this many hands is dropped and tallied as unfinished, so one that
// never settles cannot hold up the run.
constexpr int64_t HandsBeforeGivingUp = 1000;
// Also the status when a file to check cannot be opened or read, or is too long. A file that was
// read but found unsound gives ExitBrokenRule.
constexpr int ExitUsage = 1;
constexpr int ExitBrokenRule = 2;

// Filled by ParseOptions and only read afterwards. The usage text repeats several of these
// defaults, so the two must change together.
struct Options {
    int64_t Games = 1000;
    uint64_t Seed = 1;
    int32_t Limit = 460;
    bool Trace = false;
    bool RandomPlayer = false;
    // Seat 0 by fixed rules (TFIRSTSEAT).
    bool FirstPlayer = false;
    bool Solve = false;
    bool ExpertOpponents = false;
    bool ExpertPartner = false;
    // The duplicate match instead of whole games when Match.Deals > 0;
    // MatchOnly: an option that belongs to the match alone was given.
    MatchOptions Match;
    bool MatchOnly = false;
    // --check: the file to check instead of playing; OtherThanCheck: an
    // option that does not belong to the check was given.
    std::string Check;
    bool Checking = false;
    bool OtherThanCheck = false;
};

// Seconds of processor time, one entry for each timed decision, gathered over all the games of a
// run.
struct ThinkTimes {
    std::vector<double> Bids, Discards, Cards;
};

// Sums over the whole run. PassedOut, Miseres and the cells of Contracts together make up Hands,
// as CountHand puts each scored hand in just one of them.
struct Tally {
    int64_t Games = 0;
    int64_t Hands = 0;
    int64_t PassedOut = 0;
    int64_t Won = 0;
    int64_t Lost = 0;
    int64_t Unfinished = 0;
    // [tricks - 6][suit]; misère in its own pair.
    int64_t Contracts[5][5] = {};
    int64_t Made[5][5] = {};
    int64_t Miseres = 0;
    int64_t MiseresMade = 0;
    int64_t Mulligans = 0;
    ThinkTimes Thinking;
};

const char* const Usage =
    "usage: carrowby-sim [--games N] [--seed S] [--limit 460|490|500] [--player computer|random|first]\n"
    "                    [--opponents normal|expert] [--partner normal|expert] [--trace [--solve]]\n"
    "                    [--help]\n"
    "       carrowby-sim --duplicate N [--team-a normal|expert] [--team-b normal|expert]\n"
    "                    [--seed S] [--jobs J] [--samples K] [--json]\n"
    "       carrowby-sim --check FILE [--player P] [--opponents L] [--partner L]\n"
    "  --games N   games to play (default 1000)\n"
    "  --seed S    seed of the random generator (default 1)\n"
    "  --limit L   the non-bidding side's limit: 460, 490 or 500 (default 460)\n"
    "  --player P  seat 0: the computer rules (default), or a random player that\n"
    "              makes any bid, discard and legal play the player may make, or\n"
    "              first: eight hearts while it beats the highest bid (else a pass), the first\n"
    "              cards of the hand as shown to discard, the first playable card\n"
    "  --opponents L  seats 1 and 3: the computer rules (normal, the default) or the\n"
    "              Expert players\n"
    "  --partner L seat 2: normal (the default) or expert\n"
    "  --duplicate N  a duplicate match of N deals, each played twice with the\n"
    "              teams swapping seats; team A (default expert) against team B\n"
    "              (default normal); --jobs J spreads the deals over J processes\n"
    "              with the same results; --samples K sets the Expert's layouts a\n"
    "              card (fewer: faster, weaker); --json writes one JSON object\n"
    "  --trace     write every step as one JSON object per line to standard output;\n"
    "              the summary then goes to standard error\n"
    "  --solve     with --trace, add to each score line the tricks the declarer's side\n"
    "              would take from the first lead with best play by all four seats\n"
    "  --check FILE  play every hand of a trace or hand record (- for standard input)\n"
    "              again under the same checks; the first broken hand ends with\n"
    "              status 2; --player, --opponents and --partner say how the\n"
    "              seats played where the file's game lines do not name levels\n";

// The whole text must be the number: "10x", an empty text and a value too large for T all fail.
// For an unsigned T such as the seed, "-1" fails too.
template <typename T> bool ParseNumber(std::string_view text, T& value)
{
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

// A word it does not know leaves level as it was.
bool ParseLevel(std::string_view text, Level& level)
{
    if (text != "normal" && text != "expert")
        return false;
    level = text == "expert" ? Level::Expert : Level::Normal;
    return true;
}

// Returns false on a bad command line, with the reason written to standard error.
bool ParseOptions(int argc, char** argv, Options& options, bool& help)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help") {
            // Help ends the reading at once. What stands after it is not looked at, but a bad
            // argument before it has already failed.
            help = true;
            return true;
        }
        if (arg == "--json") {
            // Marked here because --json takes no value and so never reaches the end of the loop,
            // where the other options of the match set MatchOnly.
            options.Match.Json = options.MatchOnly = true;
            continue;
        }
        if (arg == "--trace" || arg == "--solve") {
            (arg == "--trace" ? options.Trace : options.Solve) = true;
            continue;
        }
        // Names are tested before the value is looked for, so a mistyped last option is called
        // unknown and not short of a value. A new option with a value must be added here as well
        // as to the chain below.
        if (arg != "--games" && arg != "--seed" && arg != "--limit" && arg != "--player" &&
            arg != "--opponents" && arg != "--partner" && arg != "--duplicate" && arg != "--team-a" &&
            arg != "--team-b" && arg != "--jobs" && arg != "--samples" && arg != "--check") {
            std::cerr << "carrowby-sim: unknown option " << arg << " (see carrowby-sim --help)\n";
            return false;
        }
        if (i + 1 >= argc) {
            std::cerr << "carrowby-sim: " << arg << " needs a value\n";
            return false;
        }
        // The next argument is taken whatever it looks like: "--seed --trace" reads --trace as the
        // seed and fails as a bad value.
        const std::string_view value = argv[++i];
        bool ok = true;
        // Flags without a value have left the loop body by now; the test after the loop looks at
        // Trace, Solve and MatchOnly for those.
        options.OtherThanCheck = options.OtherThanCheck || (arg != "--check" && arg != "--player" &&
                                                            arg != "--opponents" && arg != "--partner");
        // The conditions below also assign. For --player, RandomPlayer is set first, and
        // FirstPlayer only if that came out false. After "--player first --player random" both are
        // true, but PlayGame asks for RandomPlayer first, so the last one given counts. The
        // closing else is --limit, the one name left.
        if (arg == "--check") {
            options.Check = value;
            options.Checking = true;
            ok = !value.empty();
        } else if (arg == "--games")
            ok = ParseNumber(value, options.Games) && options.Games >= 1;
        else if (arg == "--seed")
            ok = ParseNumber(value, options.Seed);
        else if (arg == "--player")
            ok = (options.RandomPlayer = value == "random") || (options.FirstPlayer = value == "first") ||
                 value == "computer";
        else if (arg == "--duplicate")
            ok = ParseNumber(value, options.Match.Deals) && options.Match.Deals >= 1 &&
                 options.Match.Deals <= 1000000;
        else if (arg == "--team-a" || arg == "--team-b")
            ok = ParseLevel(value, arg == "--team-a" ? options.Match.TeamA : options.Match.TeamB);
        else if (arg == "--jobs")
            ok = ParseNumber(value, options.Match.Jobs) && options.Match.Jobs >= 1 &&
                 options.Match.Jobs <= 256;
        else if (arg == "--samples")
            ok = ParseNumber(value, options.Match.Samples) && options.Match.Samples >= 1 &&
                 options.Match.Samples <= 1000;
        else if (arg == "--opponents")
            ok = (options.ExpertOpponents = value == "expert") || value == "normal";
        else if (arg == "--partner")
            ok = (options.ExpertPartner = value == "expert") || value == "normal";
        else
            ok = ParseNumber(value, options.Limit) &&
                 (options.Limit == 460 || options.Limit == 490 || options.Limit == 500);
        // Numbers are stored before their range is tested, so the options must not be used after a
        // false return.
        if (!ok) {
            std::cerr << "carrowby-sim: bad value for " << arg << ": " << value << '\n';
            return false;
        }
        // --duplicate needs no mark, as it shows in Match.Deals.
        options.MatchOnly = options.MatchOnly || arg == "--team-a" || arg == "--team-b" || arg == "--jobs" ||
                            arg == "--samples";
    }
    // Combinations are judged after the loop, so the order of the options makes no difference.
    if (options.Checking && (options.OtherThanCheck || options.MatchOnly || options.Trace || options.Solve)) {
        std::cerr << "carrowby-sim: --check takes only --player, --opponents and --partner\n";
        return false;
    }
    if (options.MatchOnly && options.Match.Deals == 0) {
        std::cerr << "carrowby-sim: --team-a, --team-b, --jobs, --json and --samples need --duplicate\n";
        return false;
    }
    // Copied last, so that --seed reaches the match wherever it stands on the command line.
    options.Match.Seed = options.Seed;
    return true;
}

// Sorts a scored hand into one of three groups. Passed-out hands and misères are set apart first,
// because only the last branch uses the contract's tricks and trump as indexes.
void CountHand(const TableState& table, const HandScore& score, Tally& tally)
{
    ++tally.Hands;
    if (score.PassedOut) {
        ++tally.PassedOut;
    } else if (table.Misere) {
        ++tally.Miseres;
        tally.MiseresMade += score.Made;
    } else {
        // Eight hearts goes to row 8 - 6 = 2 and column 3. The tricks must lie in 6 to 10 and the
        // trump in 0 to 4, or the index leaves the array.
        ++tally.Contracts[table.ContractTricks - 6][table.Trump];
        tally.Made[table.ContractTricks - 6][table.Trump] += score.Made;
    }
}

// The processor time of this thread, in seconds: a decision's cost on one
// core, which the other programs sharing the machine do not inflate the way
// they inflate the time on the clock.
double ThreadSeconds()
{
    // This clock counts the calling thread alone, so work that a seat gave to other threads would
    // not show in its time.
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Runs decide once and returns its result by value. The time is stored after the call, so a
// decision that throws leaves no entry.
template <typename F> auto Timed(std::vector<double>& into, F decide)
{
    const double start = ThreadSeconds();
    auto decision = decide();
    into.push_back(ThreadSeconds() - start);
    return decision;
}

// A seat that times each decision of the seat it wraps, for the summary's
// thinking times.
class TTIMEDSEAT : public TSEAT {
public:
    // Owns the wrapped seat but only refers to the times, which belong to the run's tally and must
    // outlive the seat.
    TTIMEDSEAT(std::unique_ptr<TSEAT> seat, ThinkTimes& times) : Seat(std::move(seat)), Times(times) {}
    BidDecision DecideBid(const GAMESTATE& game, int32_t seat) override
    {
        return Timed(Times.Bids, [&] { return Seat->DecideBid(game, seat); });
    }
    DiscardDecision DecideDiscard(const GAMESTATE& game, int32_t seat) override
    {
        return Timed(Times.Discards, [&] { return Seat->DecideDiscard(game, seat); });
    }
    CardDecision DecideCard(const GAMESTATE& game, int32_t seat, const Hand& playable,
                            TRANDOM& random) override
    {
        // A card forced by the rules costs no thought and is not counted.
        if (playable.Count <= 1)
            return Seat->DecideCard(game, seat, playable, random);
        return Timed(Times.Cards, [&] { return Seat->DecideCard(game, seat, playable, random); });
    }

private:
    std::unique_ptr<TSEAT> Seat;
    ThinkTimes& Times;
};

// Each Expert seat of each game draws from a generator of its own, so a
// game replays the same from the seed alone.
uint64_t ExpertSeed(uint64_t seed, int64_t game, int32_t seat)
{
    // Seats are below 4, so game * 4 + seat differs for each pair: game 1 adds 5, 6 and 7 for
    // seats 1 to 3, game 2 adds 9, 10 and 11. The arithmetic is unsigned and wraps without harm,
    // and as the multiplier is odd, different seeds keep different products.
    return seed * 0x9E3779B97F4A7C15ull + uint64_t(game) * 4 + uint64_t(seat);
}

// TGAMECHECK::CheckEnd expects these same words in an end line, so a change here must be made
// there too.
const char* OutcomeName(Outcome outcome)
{
    return outcome == Outcome::Won ? "won" : outcome == Outcome::Lost ? "lost" : "unfinished";
}

// The checks of every hand, which also count each hand into the tally.
class TCOUNTEDGAME : public CheckedHand {
public:
    TCOUNTEDGAME(const HandPlace& place, std::ostream* trace, Tally& tally)
        : CheckedHand(place, trace), Count(tally)
    {
    }
    // The base class goes first, here and in HandScored: if a check throws, the hand is not
    // counted.
    void Mulligan(const GAMESTATE& state, int32_t seat) override
    {
        CheckedHand::Mulligan(state, seat);
        ++Count.Mulligans;
    }
    void HandScored(const GAMESTATE& state, const HandScore& score) override
    {
        CheckedHand::HandScored(state, score);
        // Hands grows only here, at a scored hand; a mulligan has its own counter.
        CountHand(state.Table, score, Count);
    }

private:
    Tally& Count;
};

// One game through the game's own phases, with computer seats (and the random
// player in seat 0 when asked) and nothing shown; every hand is watched. The
// games of a run deal one after another from one generator, deals.
void PlayGame(const Options& options, int64_t game, Tally& tally, std::ostream* trace,
              std::mt19937_64& generator, TRANDOM& deals)
{
    // Entries left empty stand for seats played by the computer rules. Only the seats made here
    // behave otherwise, and only the Expert ones are wrapped for timing.
    TSEATS seats;
    if (options.RandomPlayer)
        seats[SeatPlayer] = std::make_unique<TRANDOMSEAT>(generator);
    else if (options.FirstPlayer)
        seats[SeatPlayer] = std::make_unique<TFIRSTSEAT>();
    // Seats 1 and 3 follow --opponents, and SeatPartner follows --partner.
    for (int32_t seat = 1; seat < 4; ++seat)
        if (seat == SeatPartner ? options.ExpertPartner : options.ExpertOpponents)
            seats[seat] = std::make_unique<TTIMEDSEAT>(
                std::make_unique<TEXPERTSEAT>(ExpertSeed(options.Seed, game, seat)), tally.Thinking);
    TENGINE flow(std::move(seats), nullptr);
    flow.Variations.NonBidderLimit = options.Limit;
    // The generator is handed to the engine and taken back after the game, so game 2 deals on from
    // where game 1 stopped. Without the way back, every game would deal from the same starting
    // state.
    flow.Random = deals;
    HandPlace place;
    place.Game = game;
    // The checks must be told the limit and bidding rules the engine and seats really use, or they
    // would judge bids by other rules than those played.
    place.Limit = options.Limit;
    place.PlayerRules = options.RandomPlayer || options.FirstPlayer;
    // The solver's result goes into the score lines of the trace, so without --trace its work is
    // left out.
    place.Solve = options.Solve && options.Trace;
    for (int32_t seat = 1; seat < 4; ++seat)
        place.NoTrumpBidders[seat] = seat == SeatPartner ? options.ExpertPartner : options.ExpertOpponents;
    // A game's trace is this line, then whatever the watch writes for each hand, then the end line
    // below.
    if (trace)
        WriteGameLine(*trace, game, options.Seed, options.Limit);
    TCOUNTEDGAME watch(place, trace, tally);
    flow.Watcher = &watch;
    flow.Phase = PhaseDeal;
    // Returns when the game is decided or the hand limit is reached; a game cut short has no
    // winner.
    const Outcome outcome = flow.PlayGame({.Hands = HandsBeforeGivingUp}).Result;
    deals = flow.Random;
    ++tally.Games;
    // Each comparison adds 0 or 1 to its counter.
    tally.Won += outcome == Outcome::Won;
    tally.Lost += outcome == Outcome::Lost;
    tally.Unfinished += outcome == Outcome::None;
    if (trace)
        WriteEndLine(*trace, game, watch.Where().Hand, OutcomeName(outcome), flow.ScoreUs, flow.ScoreThem);
}

// One part of 3 gives "33.3%". A whole of 0 gives "0.0%" and no division, which the many empty
// contract cells need.
std::string Share(int64_t part, int64_t whole)
{
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << (whole ? 100.0 * part / whole : 0.0) << '%';
    return text.str();
}

// The median and 99th percentile of one kind of decision, in milliseconds.
void PrintTimes(std::ostream& out, const char* what, std::vector<double> times)
{
    if (times.empty())
        return;
    std::sort(times.begin(), times.end());
    // Picks an entry of the sorted list, rounding the index down and never averaging. With 200
    // times the median is index 99 (from 99.5), p99 is index 197 (from 197.01) and the maximum is
    // index 199. The list must not be empty, which the early return sees to. The factor 1000 turns
    // seconds into milliseconds.
    const auto at = [&](double share) { return 1000 * times[size_t(share * double(times.size() - 1))]; };
    out << "  " << std::left << std::setw(9) << what << std::right << std::setw(7) << times.size()
        << " median " << std::fixed << std::setprecision(1) << at(0.5) << " ms, p99 " << at(0.99)
        << " ms, max " << at(1.0) << " ms\n";
}

void PrintThinking(std::ostream& out, const ThinkTimes& thinking)
{
    // Only Expert seats are timed, so a run without them prints no heading.
    if (thinking.Bids.empty() && thinking.Cards.empty())
        return;
    out << "Expert thinking times (processor time of decisions, not forced cards)\n";
    PrintTimes(out, "bids", thinking.Bids);
    PrintTimes(out, "discards", thinking.Discards);
    PrintTimes(out, "cards", thinking.Cards);
}

void PrintSummary(std::ostream& out, const Options& options, const Tally& tally, double seconds)
{
    // The order must be that of the trump codes that index Contracts: column 3 is hearts and
    // column 4 no trumps.
    static const char* const suits[5] = {"Spades", "Clubs", "Diamonds", "Hearts", "NoTrumps"};
    out << "carrowby-sim: seed " << options.Seed << ", non-bidding limit " << options.Limit << '\n'
        << "games            " << tally.Games << '\n'
        << "hands            " << tally.Hands << '\n'
        << "passed out       " << tally.PassedOut << " (" << Share(tally.PassedOut, tally.Hands)
        << " of hands)\n"
        << "hands per game   " << std::fixed << std::setprecision(2)
        << (tally.Games ? double(tally.Hands) / tally.Games : 0.0) << '\n'
        << "won by us        " << tally.Won << " (" << Share(tally.Won, tally.Games) << ")\n"
        << "won by them      " << tally.Lost << " (" << Share(tally.Lost, tally.Games) << ")\n"
        << "unfinished       " << tally.Unfinished << '\n'
        << "contracts (count, share made)\n"
        << "  tricks";
    // A width holds for one output only and is set again for each cell. The headings and the cells
    // both use 18, which keeps the columns in line.
    for (const char* suit : suits)
        out << std::setw(18) << suit;
    out << '\n';
    // Row 0 holds the contracts of six tricks, hence the 6 added for display.
    for (int32_t level = 0; level < 5; ++level) {
        out << "  " << std::setw(6) << level + 6;
        for (int32_t suit = 0; suit < 5; ++suit) {
            const std::string cell = std::to_string(tally.Contracts[level][suit]) + " " +
                                     Share(tally.Made[level][suit], tally.Contracts[level][suit]);
            out << std::setw(18) << cell;
        }
        out << '\n';
    }
    out << "  misere " << tally.Miseres << " " << Share(tally.MiseresMade, tally.Miseres) << '\n';
    if (options.RandomPlayer)
        out << "mulligans        " << tally.Mulligans << '\n';
    PrintThinking(out, tally.Thinking);
    // The fixed format set further up stays with the stream, so precision 0 prints whole numbers:
    // 1234.6 comes out as 1235. The test on seconds avoids a division by zero.
    out << "hands per second " << std::setprecision(0) << (seconds > 0 ? tally.Hands / seconds : 0.0) << '\n';
}

// A trace or record is never read beyond this: the game rotates its record
// at a few MB, and a long simulated trace is better checked in parts.
constexpr std::streamsize MaxCheckedBytes = std::streamsize(256) << 20;

// The seats' levels where a game's first line does not name them (a trace
// of the simulator): as the command line says.
int CheckFile(const std::string& path, const Options& options)
{
    // The path may hold control bytes, which must not reach the terminal as they are. The file is
    // still opened by the path as given.
    const std::string name = qz7::EscapeControlBytes(path);
    std::ifstream file;
    if (path != "-") {
        file.open(path, std::ios::binary);
        if (!file) {
            std::cerr << "carrowby-sim: " << name << ": cannot be opened\n";
            return ExitUsage;
        }
    }
    // For "-" the file object stays unopened and standard input is read instead.
    std::istream& in = path == "-" ? std::cin : file;
    std::string text;
    char buffer[1 << 16];
    // The last block is usually short: read then fails, but gcount still tells how many bytes
    // came. The call after that gets none, and the loop ends.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<size_t>(in.gcount()));
        // Tested after each block, so the text in memory passes the limit by at most one buffer
        // before the reading stops.
        if (static_cast<std::streamsize>(text.size()) > MaxCheckedBytes) {
            std::cerr << "carrowby-sim: " << name << ": longer than " << MaxCheckedBytes << " bytes\n";
            return ExitUsage;
        }
    }
    // The end of the file also makes read fail, so only bad() tells a real read error from it.
    if (in.bad()) {
        std::cerr << "carrowby-sim: " << name << ": cannot be read\n";
        return ExitUsage;
    }
    const std::array<std::string, 4> levels = {
        options.RandomPlayer ? "player" : "normal", options.ExpertOpponents ? "expert" : "normal",
        options.ExpertPartner ? "expert" : "normal", options.ExpertOpponents ? "expert" : "normal"};
    const RecordVerdict verdict = CheckRecord(text, levels);
    if (!verdict.Sound) {
        // A fault can quote text from the file, such as an unknown event's name, so it is escaped
        // like the path.
        std::cerr << "carrowby-sim: " << name << ": " << qz7::EscapeControlBytes(verdict.Fault) << '\n';
        return ExitBrokenRule;
    }
    std::cout << "carrowby-sim: " << name << ": " << verdict.Games << " games, " << verdict.Hands
              << " hands, every one sound\n";
    return 0;
}

// Plays the games one after another and prints the summary. A broken rule ends the run at once
// with its own status and no summary.
int Run(const Options& options)
{
    // Both generators last for the whole run. Deals carry on from game to game, so game 5 cannot
    // be dealt again without playing the four before it.
    TRANDOM deals(options.Seed);
    std::mt19937_64 generator(options.Seed);
    Tally tally;
    std::ostream* trace = options.Trace ? &std::cout : nullptr;
    const auto start = std::chrono::steady_clock::now();
    for (int64_t game = 1; game <= options.Games; ++game) {
        try {
            PlayGame(options, game, tally, trace, generator, deals);
        } catch (const BrokenRule& broken) {
            // Pushes out the trace lines still in the buffer before the message is written, so
            // that the trace is complete up to the point where the rule broke.
            std::cout.flush();
            std::cerr << "carrowby-sim: broken rule: " << broken.what() << ", seed " << options.Seed << '\n';
            return ExitBrokenRule;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout.flush();
    // With --trace, standard output holds JSON lines only, and a summary among them would spoil it
    // for a program that reads them, --check included.
    PrintSummary(options.Trace ? std::cerr : std::cout, options, tally, seconds);
    return 0;
}

} // namespace

} // namespace carrowby::sim

int main(int argc, char** argv)
{
    using namespace carrowby::sim;
    Options options;
    bool help = false;
    // A bad command line is one line on standard error; the usage text goes
    // only with --help.
    if (!ParseOptions(argc, argv, options, help))
        return ExitUsage;
    if (help) {
        std::cout << Usage;
        return 0;
    }
    // Must come before the first use of the standard streams. The paths above that print something
    // have already returned.
    std::ios::sync_with_stdio(false);
    // The check comes first; ParseOptions has made sure that no match was asked for along with it.
    if (options.Checking)
        return CheckFile(options.Check, options);
    // Match.Deals is above 0 only after --duplicate, and the match then takes the place of the
    // whole games.
    if (options.Match.Deals > 0)
        return RunMatch(options.Match, std::cout);
    return Run(options);
}
