#include "game/table/Graphics.h"

#include <filesystem>
#include <system_error>

#include "game/settings/GamePaths.h"
#include "game/settings/Notices.h"
#include "game/settings/Settings.h"
#include "game/table/GamePictures.h"
#include "lib/core/Errors.h"
#include "lib/core/SafeFile.h"
#include "lib/data/FilePackage.h"
#include "lib/font/Font.h"
#include "lib/font/TrueTypeFont.h"
#include "lib/platform/Mouse.h"
#include "lib/platform/Video.h"
#include "lib/platform/WinShell.h"

namespace carrowby {

namespace {

constexpr int32_t ScreenWidth = 640;
constexpr int32_t ScreenHeight = 480;
// The window word of a mode switch: the start's word without vmRaiseErrors,
// since a switch does not examine the result.
constexpr uint32_t SwitchWindowedMode =
    qz7::vmWindowed | qz7::vmMouse | qz7::vmTrackChanges | qz7::vmBackBuffer;

constexpr int32_t ThinBackWidth = 69;
constexpr int32_t ThinBackHeight = 94;
constexpr int32_t FramedBackWidth = 64;
constexpr int32_t FramedBackHeight = 90;

const char* const FatalHighColour = "Your desktop display must be High-colour or better.\n"
                                    "Refer to Windows Help for how to do this.";
const char* const FontsMissing = "Unable to load required font files";

// The game's icon on the window from its first frame; a tree without one
// leaves the window system's own, and so does a damaged one, which the player
// is told about.
void SetGameIcon()
{
    if (std::unique_ptr<qz7::TIMAGE> icon =
            LoadOptionalPicture((ResourceDirectory() / "misc").string() + "/", "icon.gif"))
        qz7::SetWindowIcon(*icon);
}

std::unique_ptr<qz7::TIMAGE> PlainImage(int32_t width, int32_t height, qz7::ColorValue colour)
{
    auto image = std::make_unique<qz7::TIMAGE>(width, height);
    image->Clear(colour);
    return image;
}

// The package entry of a card face, without the ".gif".
std::string FaceEntryName(int32_t card)
{
    if (card < 10)
        return "spade" + std::to_string(card);
    if (card < 20)
        return "club" + std::to_string(card - 10);
    if (card < 31)
        return "diamon" + std::to_string(card - 20);
    if (card < 42)
        return "heart" + std::to_string(card - 31);
    return "joker4";
}

// The player may size the window: the frame is shown at the scaling the
// settings ask for, and the window opens where the player left it.
void UseScalableWindow()
{
    qz7::ScalableWindow = true;
    UseFrameScaling();
    qz7::SetWindowPlacement(WindowWidth > 0 && WindowHeight > 0
                                ? qz7::TWINDOWRECT{WindowX, WindowY, WindowWidth, WindowHeight}
                                : qz7::TWINDOWRECT{});
}

// A window the player moved or sized is saved for the next start. Losing
// it is no reason to end in an error, so a failed save is let go.
void RememberWindowPlacement()
{
    if (!qz7::WindowPlacementMoved())
        return;
    const qz7::TWINDOWRECT placed = qz7::WindowPlacement();
    WindowX = placed.X;
    WindowY = placed.Y;
    WindowWidth = placed.Width;
    WindowHeight = placed.Height;
    try {
        SaveSettings();
    } catch (const std::exception&) {
    }
}

} // namespace

void UseFrameScaling()
{
    qz7::FrameScaling =
        FrameScalingMode == ScalingSmooth ? qz7::TFRAMESCALING::FrameSmooth : qz7::TFRAMESCALING::FrameSharp;
}

qz7::TIMAGE& Screen()
{
    return qz7::GetVideo();
}

TGRAPHICS::TGRAPHICS(const std::vector<std::string>& arguments)
{
    if (!arguments.empty()) {
        if (arguments[0] == "window")
            Windowed = true;
        else if (arguments[0] == "fullscreen")
            Windowed = false;
    }
    qz7::SetWindowTitle("Carrowby");
    UseScalableWindow();
    try {
        qz7::StartVideo(ScreenWidth, ScreenHeight, 0,
                        Windowed ? qz7::GameWindowedMode : qz7::GameFullScreenMode);
    } catch (const qz7::EQZ7EXCEPTION& e) {
        if (e.ErrorCode == qz7::errDesktopNotHighColour)
            FatalError(FatalHighColour);
        qz7::RaiseLibraryError(e.what(), e.ErrorCode);
    }
    SetGameIcon();
    for (auto& back : SeatBacks)
        back.reset();
    LoadAssets();
    TheGraphics = this;
}

TGRAPHICS::~TGRAPHICS()
{
    RememberWindowPlacement();
    // The order of the original release: pictures and fonts, the faces and
    // seat backs, and the display last.
    TableCloth.reset();
    CardBack.reset();
    CardFrame.reset();
    CardFrameThin.reset();
    CardShadow.reset();
    StoneTexture.reset();
    FontLarge.reset();
    FontMedium.reset();
    FontSmall.reset();
    EdgeShadow.reset();
    MakerLogo.reset();
    StoneTextureDark.reset();
    for (auto& face : CardFaces)
        face.reset();
    for (auto& back : SeatBacks)
        back.reset();
    if (TheGraphics == this)
        TheGraphics = nullptr;
    qz7::CloseVideo();
}

void TGRAPHICS::LoadAssets()
{
    // Every asset path below is relative to the folder that holds resource/:
    // the program's own folder, or the share folder of an installed game.
    std::filesystem::current_path(ResourceDirectory().parent_path());
    LoadCardBacks();
    TableCloth = LoadOptionalPicture("resource/tables/", TableFile);
    if (!TableCloth)
        TableCloth = PlainImage(64, 8, PlainClothColour);
    StoneTexture = LoadRequiredPicture("resource/misc/stones.jpg");
    MakerLogo = LoadRequiredPicture("resource/misc/tessarin.gif");
    StoneTextureDark = qz7::TIMAGE::CreateCopy(*StoneTexture);
    StoneTextureDark->FillRectTranslucent(0, 0, StoneTextureDark->Width - 1, StoneTextureDark->Height - 1,
                                          Black, 48);
    CardFrame = LoadRequiredPicture("resource/misc/cardfram.gif");
    CardFrameThin = LoadRequiredPicture("resource/misc/cardthin.gif");
    NormaliseCardBack();
    LoadFonts();
    CardShadow = LoadRequiredAlphaMap("resource/misc/cardshad.gif");
    EdgeShadow = LoadRequiredAlphaMap("resource/misc/shadow.gif");
    FontLarge->SetSmooth(true);
    FontMedium->SetSmooth(true);
    FontSmall->SetSmooth(true);
    LoadCardFaces();
}

void TGRAPHICS::LoadCardBacks()
{
    CardBack = LoadOptionalPicture("resource/cardsets/", BackFile);
    if (!CardBack)
        CardBack = PlainImage(FramedBackWidth, FramedBackHeight, PlainBackColour);
    for (int32_t seat = 1; seat <= 3; ++seat)
        SeatBacks[seat] = LoadOptionalPicture("resource/cardsets/", SeatBackFiles[seat]);
}

void TGRAPHICS::NormaliseCardBack()
{
    if (CardBack->Width == ThinBackWidth && CardBack->Height == ThinBackHeight) {
        BackInset = 1;
        return;
    }
    BackInset = 4;
    if (CardBack->Width == FramedBackWidth && CardBack->Height == FramedBackHeight)
        return;
    auto stretched = std::make_unique<qz7::TIMAGE>(FramedBackWidth, FramedBackHeight);
    CardBack->DrawStretched(*stretched, 0, 0, FramedBackWidth - 1, FramedBackHeight - 1);
    CardBack = std::move(stretched);
}

namespace {

// One of the three required fonts; a font that cannot be loaded ends the
// start with the fixed text and a second line naming the font and, where it
// is known, why.
std::unique_ptr<qz7::TFONT> LoadRequiredFont(const std::string& path, int32_t size)
{
    std::string cause = "cannot be opened as a TrueType font";
    try {
        qz7::CheckInputFile(path, qz7::MaxFontFileSize);
        if (std::unique_ptr<qz7::TFONT> font = qz7::LoadFont(path, size, size))
            return font;
    } catch (const qz7::EQZ7FILEERROR& e) {
        qz7::RaiseLibraryError(std::string(FontsMissing) + "\n" + e.what(), qz7::errUnknown);
    } catch (const qz7::EQZ7EXCEPTION& e) {
        cause = e.what();
    }
    qz7::RaiseLibraryError(std::string(FontsMissing) + "\n" + path + ": " + cause, qz7::errUnknown);
}

} // namespace

void TGRAPHICS::LoadFonts()
{
    FontLarge = LoadRequiredFont("resource/misc/epic.ttf", 21);
    FontMedium = LoadRequiredFont("resource/misc/fundamnt.ttf", 16);
    FontSmall = LoadRequiredFont("resource/misc/20thfont.ttf", 14);
}

void TGRAPHICS::LoadCardFaces()
{
    // A deck whose package is missing from the tree falls back to the
    // classic faces.
    std::string path = std::string("resource/misc/") + DeckPackageName(CardDeck);
    std::error_code missing;
    if (std::filesystem::symlink_status(path, missing).type() == std::filesystem::file_type::not_found)
        path = std::string("resource/misc/") + DeckPackageName(DeckClassic);
    // The package is required: a missing one, or something other than a
    // file in its place (a FIFO would hold the start for ever), is named.
    try {
        qz7::CheckInputFile(path, INT32_MAX);
    } catch (const qz7::EQZ7FILEERROR& e) {
        if (e.code() == std::errc::no_such_file_or_directory)
            qz7::RaiseLibraryError(path + ": the card package is missing", qz7::errFileNotFound);
        qz7::RaiseLibraryError(e.what(), qz7::errUnknown);
    }
    qz7::TFILEPACKAGE package;
    package.LoadFromFile(path);
    for (int32_t card = 0; card < CardCount; ++card) {
        const std::string entry = FaceEntryName(card) + ".gif";
        const int32_t index = package.IndexOf(entry);
        // A face that cannot be decoded, or is larger than a game's picture
        // may be, is passed over like a missing one, and named.
        if (index > 0) {
            try {
                CardFaces[card] = qz7::TIMAGE::CreateFromGIFData(*package.Blocks(index), path + " " + entry,
                                                                 MaxGamePictureSide);
                continue;
            } catch (const qz7::EQZ7EXCEPTION& e) {
                NoteForPlayer("The card face " + entry + " of " + path + " was skipped: " + e.what());
            }
        }
        CardFaces[card] = PlainImage(CardWidth, CardHeight, White);
        CardFaces[card]->TextOut(2, 2, CardName(card), Black);
    }
}

void TGRAPHICS::UseCardDeck()
{
    LoadCardFaces();
}

void TGRAPHICS::FatalError(const std::string& message)
{
    qz7::ShowMessageBox("Carrowby - Error", message);
    // The program cannot go on without a usable display; it ends with a
    // failure status rather than the success a plain halt would report.
    qz7::EndProgram(1);
}

void TGRAPHICS::ReopenDisplay(bool windowed)
{
    Windowed = windowed;
    qz7::TIMAGE& screen = Screen();
    std::unique_ptr<qz7::TIMAGE> picture = screen.CopyRegion(0, 0, screen.Width - 1, screen.Height - 1);
    qz7::CloseVideo();
    if (windowed)
        qz7::StartVideo(ScreenWidth, ScreenHeight, 16, SwitchWindowedMode);
    else
        qz7::StartVideo(ScreenWidth, ScreenHeight, picture->BitsPerPixel, qz7::GameFullScreenMode);
    // A display that could not be reopened leaves nothing to draw on; the
    // next present shows nothing and the caller goes on.
    if (qz7::VideoExists())
        picture->Draw(Screen(), 0, 0);
    StoneTexture->MatchVideoFormat();
    StoneTextureDark->MatchVideoFormat();
}

void TGRAPHICS::SwitchToFullScreen()
{
    ReopenDisplay(false);
}

void TGRAPHICS::SwitchToWindow()
{
    ReopenDisplay(true);
}

bool TGRAPHICS::IsWindowed() const
{
    return qz7::VideoExists() && (qz7::GetVideo().ModeWord & qz7::vmWindowed) != 0;
}

void RegisterCardZones()
{
    for (int32_t k = CardZoneFirst; k <= CardZoneLast; ++k) {
        const TablePoint p = HandSlot(SeatPlayer, k - CardZoneFirst);
        qz7::RemoveZones(k);
        qz7::AddZone(k, p.X, p.Y, p.X + CardWidth - 1, p.Y + CardHeight - 1);
    }
}

} // namespace carrowby
