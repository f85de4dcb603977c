// The whole tree, written in a fixed order so that every build writes the
// same bytes.

#include "tools/resources/Tree.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "lib/data/FilePackage.h"
#include "tools/resources/FileEncoders.h"
#include "tools/resources/FontEmbedding.h"
#include "tools/resources/Quantise.h"
#include "tools/resources/Raster.h"
#include "tools/resources/Wave.h"

namespace carrowby::resources {
namespace {

constexpr int32_t ClothQuality = 92;
// Sounds fade in and out over 2 ms and peak at 89% of full scale.
constexpr int32_t FadeSamples = SoundRate / 500;
// ToPCM16 brings the largest magnitude to 0.89 * 32767, about 29163. FadeSamples above is an
// integer division: 44100 / 500 gives 88.
constexpr double SoundPeak = 0.89;

// Takes the picture by value because its image sits in a unique_ptr: a fresh picture can be passed
// directly, a stored one must be moved in. GifOf needs a named, non-const object, which the
// parameter supplies.
void WriteGif(const std::string& path, TPICTURE picture)
{
    WriteOutputFile(path, GifOf(picture));
}

// Each deck's faces in a package of their own, under the same entry names.
void WriteFaces(const TTREEOPTIONS& o)
{
    for (const TDECK deck : Decks) {
        const std::string package = DeckPackage(deck);
        const std::string faces = o.Scratch + (deck == TDECK::Classic ? "/faces" : "/faces-" + package);
        MakeDirectories(faces);
        qz7::TFILEPACKAGE files;
        for (int32_t card = 0; card <= 42; card++) {
            const std::string name = FaceEntryName(card);
            WriteGif(faces + "/" + name, MakeCardFace(card, deck));
            files.AddFile(name, faces + "/" + name);
        }
        // The package is made in the scratch folder and copied into the tree.
        const std::string made = o.Scratch + "/" + package;
        files.SaveToFile(made);
        WriteOutputFile(o.Root + "/misc/" + package, ReadInputFile(made));
    }
}

void WriteSounds(const std::string& root)
{
    const struct {
        const char* Name;
        std::vector<double> (*Synth)();
    } sounds[] = {
        {"whoosh.wav", SynthWhoosh},
        {"firework.wav", SynthFirework},
        {"ominous.wav", SynthOminous},
        {"tada.wav", SynthTada},
    };
    // SoundRate goes into the header and also sets FadeSamples, so the fades last 2 ms only while
    // the signals are synthesised at that same rate.
    for (const auto& s : sounds)
        WriteOutputFile(root + "/sound/" + s.Name,
                        EncodeWAV(ToPCM16(s.Synth(), SoundPeak, FadeSamples), SoundRate));
}

void WriteFont(const std::string& root, const std::string& name, const std::string& font,
               const std::vector<std::string>& licences)
{
    if (font.empty())
        throw std::runtime_error("no font file given for " + name);
    TBYTES bytes = ReadInputFile(font);
    bool changed = false;
    try {
        changed = MakeFontInstallable(bytes);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(font + ": " + e.what());
    }
    WriteOutputFile(root + "/misc/" + name + ".ttf", bytes);
    // A licence may be several files (a copyright notice and the licence
    // text it refers to), joined one after the other, under the note of what
    // was changed in the copy.
    TBYTES text;
    if (changed && !licences.empty()) {
        const std::string note = InstallableFontNote;
        text.assign(note.begin(), note.end());
    }
    for (const std::string& file : licences) {
        const TBYTES part = ReadInputFile(file);
        text.insert(text.end(), part.begin(), part.end());
    }
    if (!text.empty())
        WriteOutputFile(root + "/misc/" + name + "-LICENSE.txt", text);
}

void WriteIcons(const std::string& iconRoot, const std::string& name)
{
    for (int32_t size : {48, 64, 128}) {
        const std::string dir =
            iconRoot + "/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
        MakeDirectories(dir);
        TPICTURE e = MakeEmblem(size);
        // The desktop takes real transparency: the emblem's coverage as alpha.
        const TCOVERAGE c = Cover(Circle(size / 2.0, size / 2.0, (size - 1.0) / 2), size, size);
        // Pixels outside the coverage's box keep alpha 0. Inside it, coverage 0 to 1 scales to 0
        // to 255, so a half-covered edge pixel gets lround(127.5) = 128. For size 48 the circle
        // has centre 24 and radius 23.5.
        std::vector<uint8_t> alpha(size_t(size * size), 0);
        for (int32_t y = c.Y1; y <= c.Y2; y++)
            for (int32_t x = c.X1; x <= c.X2; x++)
                alpha[size_t(y * size + x)] = uint8_t(std::lround(c.At(x, y) * 255));
        WriteOutputFile(dir + "/" + name + ".png", EncodePNG(*e.Image, alpha));
    }
}

} // namespace

TPICTURE NewPicture(int32_t w, int32_t h, qz7::ColorValue colour)
{
    TPICTURE p{std::make_unique<qz7::TIMAGE>(w, h), {}};
    p.Image->Clear(colour);
    return p;
}

TBYTES GifOf(TPICTURE& picture)
{
    return EncodeGIF(Quantise(*picture.Image, picture.Transparent));
}

void BuildTree(const TTREEOPTIONS& o)
{
    // The empty entry is the root itself, made before its subfolders. Nothing below writes into
    // /settings.
    for (const char* dir : {"", "/cardsets", "/tables", "/misc", "/sound", "/settings"})
        MakeDirectories(o.Root + dir);
    // The root is made first because the default scratch path from Parse runs through it, as in
    // OUTDIR/../resource-work.
    MakeDirectories(o.Scratch);
    WriteFaces(o);
    // Moving the picture out leaves Name untouched, so it does not matter which argument is
    // evaluated first.
    for (TNAMEDPICTURE& back : MakeCardBacks())
        WriteGif(o.Root + "/cardsets/" + back.Name, std::move(back.Picture));
    for (TNAMEDPICTURE& cloth : MakeCloths())
        WriteOutputFile(o.Root + "/tables/" + cloth.Name, EncodeJPEG(*cloth.Picture.Image, ClothQuality));
    WriteOutputFile(o.Root + "/misc/stones.jpg", EncodeJPEG(*MakeStones().Image, ClothQuality));
    WriteGif(o.Root + "/misc/tessarin.gif", MakeLogo(o.EpicFont));
    WriteGif(o.Root + "/misc/cardfram.gif", MakeCardFrame(false));
    WriteGif(o.Root + "/misc/cardthin.gif", MakeCardFrame(true));
    WriteGif(o.Root + "/misc/cardshad.gif", MakeCardShadow());
    WriteGif(o.Root + "/misc/shadow.gif", MakeEdgeShadow());
    WriteGif(o.Root + "/misc/icon.gif", MakeEmblem(64));
    WriteFont(o.Root, "epic", o.EpicFont, o.EpicLicence);
    WriteFont(o.Root, "fundamnt", o.FundamentFont, o.FundamentLicence);
    WriteFont(o.Root, "20thfont", o.TwentiethFont, o.TwentiethLicence);
    WriteSounds(o.Root);
    if (!o.IconRoot.empty())
        WriteIcons(o.IconRoot, o.IconName);
}

} // namespace carrowby::resources
