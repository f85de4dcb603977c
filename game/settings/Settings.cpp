#include "game/settings/Settings.h"

#include <iterator>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "game/settings/KeyMap.h"
#include "game/settings/Notices.h"
#include "game/settings/SettingsSet.h"
#include "lib/core/Helpers.h"
#include "lib/core/ProgramDir.h"
#include "lib/core/SafeFile.h"

namespace carrowby {
namespace fs = std::filesystem;

namespace {

constexpr int32_t MaxFileNameLength = 254;

// A settings file is a few lines; one larger than this is not a settings file
// and is refused rather than read.
constexpr int64_t MaxSettingsFileSize = 64 * 1024;

// The five files of the set, in the order they are written.
constexpr const char* SettingsFileNames[] = {"players.txt", "graphics.txt", "miscpref.txt", "cusbacks.txt",
                                             "variants.txt"};

// The file's lines without their LF or CRLF ends; nothing when the file does
// not exist. A file that cannot be used as a settings file (unreadable, not a
// regular file, a link that leads nowhere, larger than a settings file can
// be) is taken as missing too, and the player is told once which it was.
std::optional<std::vector<std::string>> ReadLines(const fs::path& path)
{
    std::string text;
    try {
        std::error_code error;
        const fs::file_status status = fs::status(path, error);
        if (status.type() == fs::file_type::not_found)
            return std::nullopt;
        if (error)
            throw qz7::EQZ7FILEERROR(path.string(), error);
        text = qz7::ReadSmallFile(path.string(), MaxSettingsFileSize);
    } catch (const qz7::EQZ7FILEERROR& e) {
        NoteForPlayer(std::string(e.what()) + "; the settings of this file are the defaults.");
        return std::nullopt;
    }
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

std::string LineAt(const std::vector<std::string>& lines, size_t index)
{
    return index < lines.size() ? lines[index] : std::string();
}

// A picture name from a settings file must name a file inside its resource
// folder: no separators, no parent step, nothing absolute.
bool IsPlainFileName(const std::string& name)
{
    return !name.empty() && name.find_first_of("/\\") == std::string::npos && name != ".." && name != "." &&
           !fs::path(name).is_absolute();
}

bool IsPictureIn(const char* folder, const std::string& name)
{
    std::error_code error;
    return IsPlainFileName(name) && fs::is_regular_file(ResourceDirectory() / folder / name, error);
}

// Names are cut to the ten characters the preference screen lets the player
// type, so that a name saved there comes back whole at the next start.
constexpr size_t MaxNameLength = 10;

void LoadPlayers(const std::vector<std::string>& lines)
{
    for (size_t i = 0; i < PlayerNames.size(); ++i) {
        const std::string line = LineAt(lines, i);
        if (!line.empty())
            PlayerNames[i] = qz7::TextLeft(line, MaxNameLength);
    }
}

void LoadGraphics(const std::vector<std::string>& lines)
{
    const std::string table = qz7::TextLeft(LineAt(lines, 0), MaxFileNameLength);
    if (IsPictureIn("tables", table))
        TableFile = table;
    const std::string back = qz7::TextLeft(LineAt(lines, 1), MaxFileNameLength);
    if (IsPictureIn("cardsets", back))
        BackFile = back;
}

bool ParseBoolWord(const std::string& word, bool& value)
{
    if (word == "true" || word == "false") {
        value = word == "true";
        return true;
    }
    return false;
}

// The words of the settings that take one of a few; index = value.
constexpr const char* ScalingWords[] = {"sharp", "smooth"};
constexpr const char* DeckWords[] = {"classic", "four_colour", "large_index"};
constexpr const char* LevelWords[] = {"normal", "expert"};
constexpr const char* PaceWords[] = {"quarter", "half", "normal", "double"};
constexpr double PaceFactors[] = {0.25, 0.5, 1.0, 2.0};
constexpr const char* DeckPackages[] = {"cardface.qz7", "cardface-fourcolour.qz7", "cardface-largeindex.qz7"};

template <size_t N> bool ParseWord(const std::string& word, const char* const (&words)[N], int32_t& value)
{
    for (size_t i = 0; i < N; ++i)
        if (word == words[i]) {
            value = static_cast<int32_t>(i);
            return true;
        }
    return false;
}

// A window coordinate or size: plain decimal digits with an optional minus
// sign, within what a desktop can hold; anything else leaves the value.
bool ParseWindowNumber(const std::string& text, int32_t& value)
{
    constexpr int32_t Limit = 1 << 20;
    const size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
    if (text.size() <= digits || text.size() > digits + 7 ||
        text.find_first_not_of("0123456789", digits) != std::string::npos)
        return false;
    const int32_t number = qz7::TextToInt(text);
    if (number <= -Limit || number >= Limit)
        return false;
    value = number;
    return true;
}

// A rate from -100 to 100, optionally signed; anything else is ignored.
void ParseSpeechRate(const std::string& text, int32_t& value)
{
    const bool negative = !text.empty() && text[0] == '-';
    const std::string digits = negative ? text.substr(1) : text;
    if (digits.empty() || digits.size() > 3 || digits.find_first_not_of("0123456789") != std::string::npos)
        return;
    const int32_t number = qz7::TextToInt(digits);
    if (number <= 100)
        value = negative ? -number : number;
}

// The keys that came after the five of miscpref.txt; false for a key that
// is none of them.
bool LoadWindowAndDeck(const std::string& key, const std::string& value)
{
    if (key == "frame_scaling")
        ParseWord(value, ScalingWords, FrameScalingMode);
    else if (key == "card_deck")
        ParseWord(value, DeckWords, CardDeck);
    else if (key == "partner_level")
        ParseWord(value, LevelWords, PartnerLevel);
    else if (key == "opponents_level")
        ParseWord(value, LevelWords, OpponentsLevel);
    else if (key == "game_pace")
        ParseWord(value, PaceWords, GamePace);
    else if (key == "auto_play")
        ParseBoolWord(value, AutoPlay);
    else if (key == "hand_summary")
        ParseBoolWord(value, HandSummaryOn);
    else if (key == "speech")
        ParseBoolWord(value, SpeechOn);
    else if (key == "speech_rate")
        ParseSpeechRate(value, SpeechRate);
    else if (key == "speech_verbosity")
        SpeechTurnsOnly = value == "turns";
    else if (key == "allow_undo")
        ParseBoolWord(value, AllowUndo);
    else if (key == "window_x")
        ParseWindowNumber(value, WindowX);
    else if (key == "window_y")
        ParseWindowNumber(value, WindowY);
    else if (key == "window_width")
        ParseWindowNumber(value, WindowWidth);
    else if (key == "window_height")
        ParseWindowNumber(value, WindowHeight);
    else
        return false;
    return true;
}

void LoadMiscPref(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines) {
        const std::string key = qz7::TextUntilAny(line, "=");
        const std::string value = qz7::TextBetween(line, '"');
        bool flag = false;
        if (LoadWindowAndDeck(key, value)) {
            continue;
        } else if (key == "view_trumps") {
            if (value == "right")
                TrumpPosition = TrumpsRight;
            else if (value == "left")
                TrumpPosition = TrumpsLeft;
            else if (value == "unsorted")
                TrumpPosition = TrumpsUnsorted;
        } else if (!ParseBoolWord(value, flag)) {
            continue;
        } else if (key == "alternate_colour") {
            AlternateColours = flag;
        } else if (key == "sound_enabled") {
            SoundEnabled = flag;
        } else if (key == "full_screen") {
            Windowed = !flag;
        } else if (key == "gfx_shadows") {
            Shadows = flag;
        }
    }
}

void LoadCustomBacks(const std::vector<std::string>& lines)
{
    UniqueBacks = LineAt(lines, 0) == "true";
    for (size_t seat = 1; seat <= 3; ++seat) {
        const std::string name = qz7::TextLeft(LineAt(lines, seat), MaxFileNameLength);
        // An empty line is kept as the file states; a name that would reach
        // outside the card-set folder is refused.
        const bool unsafe = !name.empty() && !IsPlainFileName(name);
        SeatBackFiles[seat] = unsafe ? SettingDefaults.SeatBackFiles[seat] : name;
    }
}

void LoadVariants(const std::vector<std::string>& lines)
{
    MulliganRule = LineAt(lines, 0) == "true";
    NonBidderLimit = qz7::TextToInt(LineAt(lines, 1));
    MisereAllowed = LineAt(lines, 2) == "true";
}

const char* BoolWord(bool value)
{
    return value ? "true" : "false";
}

const char* TrumpWord(int32_t position)
{
    switch (position) {
    case TrumpsRight:
        return "right";
    case TrumpsLeft:
        return "left";
    default:
        return "unsorted";
    }
}

std::string MiscPrefLine(const char* key, const char* value)
{
    return std::string(key) + "=\"" + value + "\"";
}

// The five keys of miscpref.txt, then those added after them that differ
// from their defaults.
std::vector<std::string> MiscPrefLines()
{
    std::vector<std::string> lines = {
        MiscPrefLine("view_trumps", TrumpWord(TrumpPosition)),
        MiscPrefLine("alternate_colour", BoolWord(AlternateColours)),
        MiscPrefLine("sound_enabled", BoolWord(SoundEnabled)),
        MiscPrefLine("full_screen", BoolWord(!Windowed)),
        MiscPrefLine("gfx_shadows", BoolWord(Shadows)),
    };
    const TSETTINGDEFAULTS& d = SettingDefaults;
    if (FrameScalingMode != d.FrameScalingMode && FrameScalingMode >= 0 && FrameScalingMode < 2)
        lines.push_back(MiscPrefLine("frame_scaling", ScalingWords[FrameScalingMode]));
    if (CardDeck != d.CardDeck && CardDeck >= 0 && CardDeck < 3)
        lines.push_back(MiscPrefLine("card_deck", DeckWords[CardDeck]));
    if (PartnerLevel != d.PartnerLevel && PartnerLevel >= 0 && PartnerLevel < 2)
        lines.push_back(MiscPrefLine("partner_level", LevelWords[PartnerLevel]));
    if (OpponentsLevel != d.OpponentsLevel && OpponentsLevel >= 0 && OpponentsLevel < 2)
        lines.push_back(MiscPrefLine("opponents_level", LevelWords[OpponentsLevel]));
    if (GamePace != d.GamePace && GamePace >= 0 && GamePace < 4)
        lines.push_back(MiscPrefLine("game_pace", PaceWords[GamePace]));
    if (AutoPlay != d.AutoPlay)
        lines.push_back(MiscPrefLine("auto_play", BoolWord(AutoPlay)));
    if (HandSummaryOn != d.HandSummaryOn)
        lines.push_back(MiscPrefLine("hand_summary", BoolWord(HandSummaryOn)));
    if (SpeechOn != d.SpeechOn)
        lines.push_back(MiscPrefLine("speech", BoolWord(SpeechOn)));
    if (SpeechRate != d.SpeechRate)
        lines.push_back(MiscPrefLine("speech_rate", qz7::IntToText(SpeechRate).c_str()));
    if (SpeechTurnsOnly != d.SpeechTurnsOnly)
        lines.push_back(MiscPrefLine("speech_verbosity", SpeechTurnsOnly ? "turns" : "all"));
    if (AllowUndo != d.AllowUndo)
        lines.push_back(MiscPrefLine("allow_undo", BoolWord(AllowUndo)));
    if (WindowWidth > 0 && WindowHeight > 0) {
        lines.push_back(MiscPrefLine("window_x", qz7::IntToText(WindowX).c_str()));
        lines.push_back(MiscPrefLine("window_y", qz7::IntToText(WindowY).c_str()));
        lines.push_back(MiscPrefLine("window_width", qz7::IntToText(WindowWidth).c_str()));
        lines.push_back(MiscPrefLine("window_height", qz7::IntToText(WindowHeight).c_str()));
    }
    return lines;
}

// One settings file's content: its lines, each ended by LF.
std::string FileText(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + '\n';
    return text;
}

} // namespace

int32_t ComputerLevel(int32_t seat)
{
    return seat == SeatPartner ? PartnerLevel : OpponentsLevel;
}

DisplayOrder CurrentDisplayOrder()
{
    return {TrumpPosition, AlternateColours};
}

RuleVariations CurrentVariations()
{
    return {MulliganRule, NonBidderLimit, MisereAllowed};
}

double PaceFactor()
{
    return GamePace >= 0 && GamePace < 4 ? PaceFactors[GamePace] : 1.0;
}

const char* DeckPackageName(int32_t deck)
{
    return deck > 0 && deck < 3 ? DeckPackages[deck] : DeckPackages[0];
}

void DefaultNames()
{
    PlayerNames = SettingDefaults.PlayerNames;
}

void DefaultSettings()
{
    const TSETTINGDEFAULTS& d = SettingDefaults;
    PlayerNames = d.PlayerNames;
    TableFile = d.TableFile;
    BackFile = d.BackFile;
    TrumpPosition = d.TrumpPosition;
    AlternateColours = d.AlternateColours;
    SoundEnabled = d.SoundEnabled;
    Windowed = d.Windowed;
    Shadows = d.Shadows;
    UniqueBacks = d.UniqueBacks;
    SeatBackFiles = d.SeatBackFiles;
    MulliganRule = d.MulliganRule;
    NonBidderLimit = d.NonBidderLimit;
    MisereAllowed = d.MisereAllowed;
    FrameScalingMode = d.FrameScalingMode;
    CardDeck = d.CardDeck;
    PartnerLevel = d.PartnerLevel;
    OpponentsLevel = d.OpponentsLevel;
    GamePace = d.GamePace;
    AutoPlay = d.AutoPlay;
    HandSummaryOn = d.HandSummaryOn;
    SpeechOn = d.SpeechOn;
    SpeechRate = d.SpeechRate;
    SpeechTurnsOnly = d.SpeechTurnsOnly;
    AllowUndo = d.AllowUndo;
    WindowX = d.WindowX;
    WindowY = d.WindowY;
    WindowWidth = d.WindowWidth;
    WindowHeight = d.WindowHeight;
    ShowAllHands = d.ShowAllHands;
}

void LoadSettings()
{
    const fs::path dir = SettingsDirectory();
    const std::vector<std::string> names(std::begin(SettingsFileNames), std::end(SettingsFileNames));
    RecoverSettingsSet(dir, names);
    if (auto lines = ReadLines(dir / "players.txt"))
        LoadPlayers(*lines);
    if (auto lines = ReadLines(dir / "graphics.txt"))
        LoadGraphics(*lines);
    if (auto lines = ReadLines(dir / "miscpref.txt"))
        LoadMiscPref(*lines);
    if (auto lines = ReadLines(dir / "cusbacks.txt"))
        LoadCustomBacks(*lines);
    if (auto lines = ReadLines(dir / "variants.txt"))
        LoadVariants(*lines);
    // The keys file is the player's own: the game reads it and never writes it.
    LoadKeyMap(dir / "keys.txt");
}

void SaveSettings()
{
    const fs::path dir = SettingsDirectory();
    // The player's configuration folder is made by the first save; the
    // resource tree's own settings folder is part of the tree and never made.
    if (dir != ResourceDirectory() / "settings") {
        std::error_code error;
        fs::create_directories(dir, error);
        if (error)
            throw qz7::EQZ7FILEERROR(dir.string(), "cannot be created: " + error.message(), error);
    }
    const std::vector<std::string> lines[] = {
        {PlayerNames.begin(), PlayerNames.end()},
        {TableFile, BackFile},
        MiscPrefLines(),
        {BoolWord(UniqueBacks), SeatBackFiles[1], SeatBackFiles[2], SeatBackFiles[3]},
        {BoolWord(MulliganRule), qz7::IntToText(NonBidderLimit), BoolWord(MisereAllowed)},
    };
    std::vector<TSETTINGSFILE> files;
    for (size_t i = 0; i < std::size(SettingsFileNames); ++i)
        files.emplace_back(SettingsFileNames[i], FileText(lines[i]));
    WriteSettingsSet(dir, files);
}

} // namespace carrowby
