// carrowby-resources: writes the game's resource tree (card faces, backs,
// cloths, decorations, fonts and sounds) from the project's own code, the
// same bytes on every run. The build runs it; a person may run it with
// --sheet to look at everything on one page.

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "tools/resources/Tree.h"

namespace {

// Turns the command line into a TTREEOPTIONS, lets BuildTree fill the tree and then writes
// whichever sheets were asked for. Parse walks the arguments and passes the NAME=FILE values to
// SetNamed; both report a bad command line by throwing TUSAGE, which main handles apart from the
// std::exception failures of the building itself. The sheets are read back from the tree under
// Root, so they must come after BuildTree.
constexpr const char* Usage = R"(usage: carrowby-resources OUTDIR [OPTION...]
  --scratch DIR           working files (default: OUTDIR/../resource-work)
  --icons DIR             also write the desktop icons under DIR/hicolor
  --icon-name NAME        their file name, NAME.png (default: carrowby)
  --font NAME=FILE        the font to copy as misc/NAME.ttf (epic, fundamnt, 20thfont)
  --licence NAME=FILE      its licence, copied as misc/NAME-LICENSE.txt (files
                          given for one name are joined in order)
  --sheet OUT.bmp         write a contact sheet of the tree as well
  --deck-sheet OUT.bmp    write a sheet of the three decks as well
  --help                  show this text
)";

// Not derived from std::exception, so main can tell a wrong command line from a failed build. An
// empty Message stands for --help.
struct TUSAGE {
    std::string Message;
};

void SetNamed(carrowby::resources::TTREEOPTIONS& o, const std::string& value, bool licence)
{
    // The split is at the first '=', so a file name may hold more of them: "epic=a=b.ttf" gives
    // the name epic and the file a=b.ttf.
    const size_t eq = value.find('=');
    if (eq == std::string::npos)
        throw TUSAGE{"expected NAME=FILE, got " + value};
    const std::string name = value.substr(0, eq), file = value.substr(eq + 1);
    std::string* font = name == "epic"       ? &o.EpicFont
                        : name == "fundamnt" ? &o.FundamentFont
                        : name == "20thfont" ? &o.TwentiethFont
                                             : nullptr;
    std::vector<std::string>* text = name == "epic"       ? &o.EpicLicence
                                     : name == "fundamnt" ? &o.FundamentLicence
                                     : name == "20thfont" ? &o.TwentiethLicence
                                                          : nullptr;
    // Both chains know the same three names, so this test covers text as well; a new name has to
    // go into both.
    if (!font)
        throw TUSAGE{"unknown font name " + name};
    // Licences pile up in the order given, while a repeated --font replaces the earlier one.
    if (licence)
        text->push_back(file);
    else
        *font = file;
}

carrowby::resources::TTREEOPTIONS Parse(int argc, char** argv)
{
    carrowby::resources::TTREEOPTIONS o;
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        // Moves i on to the value, and the loop's own step then passes over it. The value is taken
        // as it stands, even when it begins with a dash.
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                throw TUSAGE{arg + " needs a value"};
            return argv[++i];
        };
        if (arg == "--help")
            throw TUSAGE{};
        if (arg == "--scratch")
            o.Scratch = value();
        else if (arg == "--icons")
            o.IconRoot = value();
        else if (arg == "--icon-name")
            o.IconName = value();
        else if (arg == "--font")
            SetNamed(o, value(), false);
        else if (arg == "--licence")
            SetNamed(o, value(), true);
        else if (arg == "--sheet")
            o.Sheet = value();
        else if (arg == "--deck-sheet")
            o.DeckSheet = value();
        else if (arg.starts_with("-") || !o.Root.empty())
            throw TUSAGE{"unexpected argument " + arg};
        else
            o.Root = arg;
    }
    // Tested after the loop because OUTDIR may stand anywhere among the options.
    if (o.Root.empty())
        throw TUSAGE{"no output directory given"};
    // Needs the final Root: "out/tree" gives "out/tree/../resource-work", a folder beside the tree
    // and not inside it.
    if (o.Scratch.empty())
        o.Scratch = o.Root + "/../resource-work";
    return o;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        const carrowby::resources::TTREEOPTIONS options = Parse(argc, argv);
        // Parse does not insist on the three fonts; a missing one surfaces here as an exception.
        carrowby::resources::BuildTree(options);
        if (!options.Sheet.empty())
            carrowby::resources::WriteSheet(options.Root, options.Sheet);
        if (!options.DeckSheet.empty())
            carrowby::resources::WriteDeckSheet(options.Root, options.DeckSheet);
        return 0;
    } catch (const TUSAGE& u) {
        if (u.Message.empty()) {
            std::fputs(Usage, stdout);
            return 0;
        }
        std::fprintf(stderr, "carrowby-resources: %s\n", u.Message.c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "carrowby-resources: %s\n", e.what());
        return 1;
    }
}
