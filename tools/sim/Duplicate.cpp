/*
 * Plays each deal at two tables with the teams' seats swapped and turns the score differences into
 * a report. RunMatch maps shared memory with one DealResult per deal, and PlayAllDeals fills it,
 * in this process or in forked workers. PlayDeal runs PlayTable twice; there a TMATCHWATCHER hears
 * the engine's events and writes the deal's fingerprint, the bids and the solver's count into the
 * same TableResult that PlayTable completes from the final score. Tally sums the slots only once
 * every deal is done and unbroken, so a partial match prints no figures.
 */
#include "tools/sim/Duplicate.h"

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/analysis/Position.h"
#include "game/analysis/Solver.h"
#include "game/flow/Engine.h"
#include "game/flow/ExpertSeat.h"
#include "game/rules/Random.h"

namespace carrowby::sim {

namespace {

constexpr int ExitBroken = 2;

// One table's hand, from team A's side. Plain data, so that worker
// processes can write it into shared memory.
struct TableResult {
    // Team A's score minus team B's.
    int32_t Difference = 0;
    // 0 team A declared, 1 team B, -1 passed out.
    int32_t DeclaringTeam = -1;
    // From here to DeclarerTricks the defaults stay when the hand is passed out, so check
    // DeclaringTeam before reading them.
    int32_t Trump = NoSuit;
    int32_t Tricks = 0;
    bool Misere = false;
    bool Made = false;
    int32_t DeclarerTricks = 0;
    // The declaring side's tricks with best play by all from the first lead.
    int32_t SolverTricks = 0;
    // Contract bids made by each team's seats, by level 6-10, and at no trumps.
    int32_t Bids[2][5] = {};
    // These bids are also counted in Bids under their level; they are a part of that total, not an
    // addition to it.
    int32_t NoTrumpBids[2] = {};
    // A fingerprint of the dealt cards, the same at both tables of a deal.
    uint64_t DealPrint = 0;
};

// One deal's slot in the shared memory. A worker that dies halfway through a deal leaves Done
// false; Broken marks an exception or two tables whose cards differ.
struct DealResult {
    TableResult Tables[2];
    bool Done = false;
    bool Broken = false;
};

// Team A sits in seats 0 and 2 at the first table and in 1 and 3 at the second.
int32_t TeamOf(int32_t seat, int32_t table)
{
    // The table number flips the side: side 1 gives (1 + 0) & 1 = 1, team B, at the first table
    // and (1 + 1) & 1 = 0, team A, at the second.
    return (SideOf(seat) + table) & 1;
}

// Scrambles two numbers into one, for seeds and for fingerprints. The arguments are not
// interchangeable, so in a chain of calls the order of the cards matters too. Unsigned overflow
// simply wraps and is part of the mixing.
uint64_t Mix(uint64_t a, uint64_t b)
{
    uint64_t x = a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E019ull + (a << 6) + (a >> 2));
    x ^= x >> 31;
    x *= 0xBF58476D1CE4E5B9ull;
    return x ^ (x >> 29);
}

// What a hand's events tell the match: the deal, the bids, and the
// solver's count at the first lead.
class TMATCHWATCHER : public THANDEVENTS {
public:
    TMATCHWATCHER(int32_t table, TableResult& result) : Table(table), Result(result) {}

    void Dealt(const GAMESTATE& state, const std::array<Hand, 4>& asDealt) override
    {
        uint64_t print = 0;
        // Each card is mixed in together with its holder: card 5 enters as 133 from seat 2 but as
        // 69 from seat 1, and the kitty counts as holder 4. Holders stay apart as long as card
        // numbers are below 64.
        for (int32_t s = 0; s < 4; ++s)
            for (int32_t i = 0; i < asDealt[s].Count; ++i)
                print = Mix(print, uint64_t(s * 64 + asDealt[s].Cards[i]));
        for (int32_t card : state.Table.Kitty)
            print = Mix(print, uint64_t(4 * 64 + card));
        Result.DealPrint = print;
    }
    void BidMade(const GAMESTATE& state, int32_t seat, const SeatBids& before) override
    {
        const Bid& bid = state.Bids[seat];
        // A bid equal to the one the seat already had is not counted again. Tricks below 6 must
        // stop here, because Tricks - 6 is the array index below, 0 to 4 for levels 6 to 10.
        if (bid.Passed || bid.Misere || bid == before[seat] || bid.Tricks < 6)
            return;
        ++Result.Bids[TeamOf(seat, Table)][bid.Tricks - 6];
        Result.NoTrumpBids[TeamOf(seat, Table)] += bid.Suit == NoSuit;
    }
    void CardPlayed(const GAMESTATE& state, int32_t /*seat*/, int32_t /*slot*/, int32_t /*card*/,
                    const TableState& before) override
    {
        // Played holds one card just after the first lead, and before is the table as it stood
        // ahead of that card. A passed-out hand has no declaring side to count for.
        if (state.Played.size() != 1 || IsPassedOut(before))
            return;
        // Static, so one solver serves all the hands this process plays instead of being built
        // anew for each.
        static TSOLVER solver;
        PlayPosition position;
        std::string error;
        if (!MakePosition(before, position, error))
            throw std::logic_error("the table at the first lead is no position: " + error);
        // The solver counts for the side to play, which at the lead may be the defenders: with 10
        // tricks left and 4 for them, the declarer's side gets 10 - 4 = 6.
        const int32_t mover = solver.Solve(position);
        Result.SolverTricks =
            SideOf(position.ToPlay) == SideOf(before.Declarer) ? mover : TricksLeft(position) - mover;
    }

private:
    int32_t Table;
    TableResult& Result;
};

std::unique_ptr<TSEAT> SeatOf(Level level, const MatchOptions& options, uint64_t dealSeed, int32_t seat)
{
    if (level == Level::Normal)
        return std::make_unique<TCOMPUTERSEAT>();
    ExpertSettings settings;
    if (options.Samples > 0) {
        settings.CardSamples = options.Samples;
        // Halving a single sample would give 0, so the floor is 1: Samples 1 gives 1 for all three
        // settings, and 40 gives 40, 20 and 20.
        settings.DiscardSamples = std::max(1, options.Samples / 2);
        settings.BidSamples = std::max(1, options.Samples / 2);
    }
    // The seat, not the team, picks the Expert's seed, so that equal teams
    // play both tables of a deal alike.
    return std::make_unique<TEXPERTSEAT>(Mix(dealSeed, uint64_t(seat) + 1), settings);
}

// One table of a deal: the game's own phases from the deal to the score.
TableResult PlayTable(const MatchOptions& options, int64_t deal, int32_t table)
{
    // The table number stays out of the seed, so that both tables get the same cards; PlayDeal
    // checks this by the fingerprints.
    const uint64_t dealSeed = Mix(options.Seed, uint64_t(deal));
    TSEATS seats;
    for (int32_t seat = 0; seat < 4; ++seat)
        seats[seat] =
            SeatOf(TeamOf(seat, table) == 0 ? options.TeamA : options.TeamB, options, dealSeed, seat);
    TENGINE flow(std::move(seats), nullptr);
    TableResult result;
    TMATCHWATCHER watcher(table, result);
    flow.Watcher = &watcher;
    // The opening seat moves with the deal number and is the same at both tables: deal 1 opens at
    // seat 1, deal 4 at seat 0.
    flow.NextOpener = int32_t(deal % 4);
    flow.Random = TRANDOM(dealSeed);
    flow.Phase = PhaseDeal;
    // One hand from 0-0; a hand that reaches 500 at once ends the game there.
    flow.PlayGame({.Hands = 1});
    const HandScore& score = flow.LastScore;
    // Us is the side of seats 0 and 2, which is team B at the second table, hence the change of
    // sign: 80 to 20 for that side is +60 at the first table and -60 at the second.
    const int32_t us = score.ScoreUs - score.ScoreThem;
    result.Difference = table == 0 ? us : -us;
    if (!score.PassedOut) {
        result.DeclaringTeam = TeamOf(flow.Table.Declarer, table);
        result.Trump = flow.Table.Trump;
        result.Tricks = flow.Table.ContractTricks;
        result.Misere = flow.Table.Misere;
        result.Made = score.Made;
        result.DeclarerTricks = flow.Table.TricksWon[SideOf(flow.Table.Declarer)];
    }
    return result;
}

void PlayDeal(const MatchOptions& options, int64_t deal, DealResult& result)
{
    try {
        for (int32_t table = 0; table < 2; ++table)
            result.Tables[table] = PlayTable(options, deal, table);
        result.Broken = result.Tables[0].DealPrint != result.Tables[1].DealPrint;
    } catch (const std::exception& error) {
        std::cerr << "carrowby-sim: deal " << deal << ": " << error.what() << '\n';
        result.Broken = true;
    }
    // Set after a caught exception as well: Done says the deal was gone through, Broken how it
    // went.
    result.Done = true;
}

// The deals spread over worker processes, each deal in one process and its
// result in its own slot of shared memory: every deal draws from generators
// seeded by the deal alone, so the results are the same for any number of jobs.
bool PlayAllDeals(const MatchOptions& options, DealResult* results)
{
    if (options.Jobs <= 1) {
        for (int64_t deal = 0; deal < options.Deals; ++deal)
            PlayDeal(options, deal + 1, results[deal]);
        return true;
    }
    std::vector<pid_t> workers;
    for (int32_t job = 0; job < options.Jobs; ++job) {
        // A child inherits text still waiting in cout, and cerr is tied to cout, so a worker's
        // error message would write that text a second time.
        std::cout.flush();
        const pid_t pid = fork();
        if (pid < 0)
            return false;
        if (pid == 0) {
            // The workers take turns through the deals: with 3 jobs, job 1 plays indexes 1, 4 and
            // 7, which are deals 2, 5 and 8. No two workers write the same slot, so no locking is
            // needed.
            for (int64_t deal = job; deal < options.Deals; deal += options.Jobs)
                PlayDeal(options, deal + 1, results[deal]);
            // Ends the child without the parent's exit handlers or a flush of inherited stdio
            // buffers, and keeps it from running on into the parent's code below.
            _exit(0);
        }
        workers.push_back(pid);
    }
    bool ok = true;
    for (pid_t pid : workers) {
        int status = 0;
        // The test of ok comes last, so that waitpid still runs for the remaining workers after
        // one has failed.
        ok = waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 && ok;
    }
    return ok;
}

// In Contracts and Made the first index is the level less 6 and the second the trump suit, so 7 at
// no trumps is [1][4].
struct TeamTally {
    int64_t Contracts[5][5] = {};
    int64_t Made[5][5] = {};
    int64_t Bids[5] = {};
    int64_t NoTrumpBids = 0;
    int64_t Miseres = 0;
    int64_t MiseresMade = 0;
    int64_t Overbids = 0;
    int64_t Declared = 0;
    int64_t MadeAll = 0;
    int64_t SolverLoss = 0;
};

// Pairs has one entry per deal in deal order, and WriteJson looks it up by the deal's index.
struct MatchTally {
    std::vector<int32_t> Pairs;
    double Mean = 0;
    double Low = 0;
    double High = 0;
    TeamTally Teams[2];
    int64_t PassedOut = 0;
};

void CountTable(const TableResult& table, MatchTally& tally)
{
    // Both teams' bids count whoever declares, so this comes before the early returns.
    for (int32_t team = 0; team < 2; ++team) {
        for (int32_t level = 0; level < 5; ++level)
            tally.Teams[team].Bids[level] += table.Bids[team][level];
        tally.Teams[team].NoTrumpBids += table.NoTrumpBids[team];
    }
    if (table.DeclaringTeam < 0) {
        ++tally.PassedOut;
        return;
    }
    TeamTally& team = tally.Teams[table.DeclaringTeam];
    ++team.Declared;
    team.MadeAll += table.Made;
    // Misères leave here, so the contract table, the overbids and the solver loss cover trick
    // contracts only. PrintTeam relies on this for its divisor.
    if (table.Misere) {
        ++team.Miseres;
        team.MiseresMade += table.Made;
        return;
    }
    ++team.Contracts[table.Tricks - 6][table.Trump];
    team.Made[table.Tricks - 6][table.Trump] += table.Made;
    // An 8-trick contract counts as an overbid at 6 tricks or fewer, but not at 7.
    team.Overbids += table.DeclarerTricks <= table.Tricks - 2;
    // Negative when the declarer's side took more than the solver's count, so gains and losses
    // offset each other in the sum.
    team.SolverLoss += table.SolverTricks - table.DeclarerTricks;
}

MatchTally Tally(const DealResult* results, int64_t deals)
{
    MatchTally tally;
    double sum = 0, squares = 0;
    for (int64_t deal = 0; deal < deals; ++deal) {
        // Both differences are from team A's side, so they add: +60 and -20 make 40. The pair is
        // the unit of the statistics, because its two hands share their cards.
        const int32_t pair = results[deal].Tables[0].Difference + results[deal].Tables[1].Difference;
        tally.Pairs.push_back(pair);
        sum += pair;
        for (const TableResult& table : results[deal].Tables)
            CountTable(table, tally);
    }
    const double n = double(deals);
    tally.Mean = sum / n;
    for (int32_t pair : tally.Pairs)
        squares += (pair - tally.Mean) * (pair - tally.Mean);
    // The 95% interval by the normal approximation, from the sample variance. Pairs of 100 and 0
    // have mean 50 and squares 5000; 5000 / 1 / 2 = 2500, its root is 50, and the interval is 50
    // plus or minus 98. One deal shows no spread, and n - 1 would be 0.
    const double spread = deals > 1 ? 1.96 * std::sqrt(squares / (n - 1) / n) : 0.0;
    tally.Low = tally.Mean - spread;
    tally.High = tally.Mean + spread;
    return tally;
}

const char* LevelName(Level level)
{
    return level == Level::Expert ? "expert" : "normal";
}

std::string Share(int64_t part, int64_t whole)
{
    // A stream of its own keeps these format settings off the caller's; an empty whole gives 0.0%.
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << (whole ? 100.0 * double(part) / double(whole) : 0.0) << '%';
    return text.str();
}

void PrintTeam(std::ostream& out, const char* name, Level level, const TeamTally& team)
{
    static const char* const suits[5] = {"Spades", "Clubs", "Diamonds", "Hearts", "NoTrumps"};
    out << "team " << name << " (" << LevelName(level) << "): declared " << team.Declared << ", made "
        << team.MadeAll << " (" << Share(team.MadeAll, team.Declared) << "), overbids (down 2 or more) "
        << team.Overbids << ", no-trump bids " << team.NoTrumpBids << ", misère " << team.Miseres << " made "
        << team.MiseresMade << '\n';
    const int64_t contracts = team.Declared - team.Miseres;
    out << "  double-dummy loss " << std::fixed << std::setprecision(2)
        << (contracts ? double(team.SolverLoss) / double(contracts) : 0.0) << " tricks a contract\n";
    out << "  bids by level   ";
    for (int32_t level = 0; level < 5; ++level)
        out << std::setw(8) << team.Bids[level];
    out << "\n  contracts (count, share made)\n  tricks";
    for (const char* suit : suits)
        out << std::setw(14) << suit;
    out << '\n';
    for (int32_t level = 0; level < 5; ++level) {
        out << "  " << std::setw(6) << level + 6;
        // Count and share are joined into one string first, because setw pads only the next item
        // written.
        for (int32_t suit = 0; suit < 5; ++suit)
            out << std::setw(14)
                << (std::to_string(team.Contracts[level][suit]) + " " +
                    Share(team.Made[level][suit], team.Contracts[level][suit]));
        out << '\n';
    }
}

void WriteTeamJson(std::ostream& out, const TeamTally& team)
{
    out << "{\"declared\":" << team.Declared << ",\"made\":" << team.MadeAll
        << ",\"overbids\":" << team.Overbids << ",\"no_trump_bids\":" << team.NoTrumpBids
        << ",\"miseres\":" << team.Miseres << ",\"miseres_made\":" << team.MiseresMade
        << ",\"solver_loss\":" << team.SolverLoss << ",\"bids\":[";
    for (int32_t level = 0; level < 5; ++level)
        out << (level ? "," : "") << team.Bids[level];
    out << "],\"contracts\":[";
    // The table becomes one flat list of 25 [count, made] pairs, level by level: 8 Hearts is entry
    // 2 * 5 + 3 = 13, counted from 0.
    for (int32_t level = 0; level < 5; ++level)
        for (int32_t suit = 0; suit < 5; ++suit)
            out << (level || suit ? "," : "") << "[" << team.Contracts[level][suit] << ","
                << team.Made[level][suit] << "]";
    out << "]}";
}

void WriteJson(std::ostream& out, const MatchOptions& options, const MatchTally& tally,
               const DealResult* results)
{
    out << std::setprecision(6) << "{\"deals\":" << options.Deals << ",\"seed\":" << options.Seed
        << ",\"team_a\":\"" << LevelName(options.TeamA) << "\",\"team_b\":\"" << LevelName(options.TeamB)
        << "\",\"mean\":" << tally.Mean << ",\"interval\":[" << tally.Low << "," << tally.High
        << "],\"passed_out\":" << tally.PassedOut << ",\"teams\":[";
    WriteTeamJson(out, tally.Teams[0]);
    out << ",";
    WriteTeamJson(out, tally.Teams[1]);
    out << "],\"pairs\":[";
    for (int64_t deal = 0; deal < options.Deals; ++deal) {
        const DealResult& result = results[deal];
        // The fingerprints are quoted hex, since many JSON readers hold numbers as doubles and
        // would round 64 bits. The base is sticky, so dec must return before the next deal's
        // numbers.
        out << (deal ? "," : "") << "{\"deal\":" << deal + 1 << ",\"difference\":" << tally.Pairs[deal]
            << ",\"tables\":[" << result.Tables[0].Difference << "," << result.Tables[1].Difference
            << "],\"prints\":[\"" << std::hex << result.Tables[0].DealPrint << "\",\""
            << result.Tables[1].DealPrint << "\"]" << std::dec << "}";
    }
    out << "]}\n";
}

void PrintSummary(std::ostream& out, const MatchOptions& options, const MatchTally& tally)
{
    out << "carrowby-sim duplicate: " << options.Deals << " deals played at two tables, seed " << options.Seed
        << "\nteam A " << LevelName(options.TeamA) << ", team B " << LevelName(options.TeamB) << '\n'
        << std::fixed << std::setprecision(1) << "A minus B per deal pair " << tally.Mean << ", 95% interval "
        << tally.Low << " to " << tally.High << " (" << tally.Mean / 2 << " a hand)\n"
        << "passed out " << tally.PassedOut << " of " << 2 * options.Deals << " hands\n";
    PrintTeam(out, "A", options.TeamA, tally.Teams[0]);
    PrintTeam(out, "B", options.TeamB, tally.Teams[1]);
}

} // namespace

int RunMatch(const MatchOptions& options, std::ostream& out)
{
    const size_t bytes = sizeof(DealResult) * size_t(options.Deals);
    // MAP_SHARED lets the parent see what forked workers write; in private memory their results
    // would be lost with them.
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        std::cerr << "carrowby-sim: no memory for " << options.Deals << " deals\n";
        return ExitBroken;
    }
    auto* results = static_cast<DealResult*>(memory);
    // Must run before the fork. The mapping starts as zeros, but the defaults are not all zero,
    // such as DeclaringTeam at -1.
    for (int64_t deal = 0; deal < options.Deals; ++deal)
        new (&results[deal]) DealResult();
    bool ok = PlayAllDeals(options, results);
    for (int64_t deal = 0; deal < options.Deals; ++deal)
        ok = ok && results[deal].Done && !results[deal].Broken;
    int status = 0;
    if (!ok) {
        std::cerr << "carrowby-sim: the match did not complete, seed " << options.Seed << '\n';
        status = ExitBroken;
    } else {
        const MatchTally tally = Tally(results, options.Deals);
        if (options.Json)
            WriteJson(out, options, tally, results);
        else
            PrintSummary(out, options, tally);
    }
    // DealResult holds plain data only, so no destructors need to run first.
    munmap(memory, bytes);
    return status;
}

} // namespace carrowby::sim
