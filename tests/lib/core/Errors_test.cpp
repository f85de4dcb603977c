/*
 * Pins down the error table, the lookup from a code to its text, and the exception that carries a
 * code to a catcher. The table is read in two ways: row by row through ErrorTable(), with
 * ErrorTableSize as the bound, and by code through ErrorDescription(). Both must agree with a full
 * copy of the rows kept here, so a change to a code, name, text or position has to be made in both
 * places. The tests use only local data and need no order among themselves.
 */
#include "lib/core/Errors.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>

namespace qz7 {
namespace {

TEST(ErrorTable, DescriptionsOfSelectedCodes)
{
    struct Case {
        int32_t code;
        const char* text;
    };
    // The last two codes have no row. 0x00030000 lies between the file codes at 0x0002xxxx and the
    // video codes at 0x0004xxxx, and 0 is no entry either. Both get the fallback text, which
    // differs from the text of errUnknown, itself a real row.
    const Case cases[] = {
        {errUnknown, "Unknown qz7suite error."},
        {errTargetNotAssigned, "The \"Target\" referenced clsas has not been assigned."},
        {errFileNotFound, "The specified file could not be found."},
        {errDesktopNotHighColour, "The application attempted to create a DirectX display on the desktop,\n"
                                  "but the desktop is not presently in High or True-colour mode."},
        {errOutOfMemory, "The memory allocation request failed; check available memory."},
        {errUnexpectedReply, "The server returned unexpected information,"},
        {0x00030000, "No error description available."},
        {0, "No error description available."},
    };
    // std::hex stays in force for the code streamed after it, so a failure prints it in the
    // notation of the table.
    for (const Case& c : cases)
        EXPECT_EQ(ErrorDescription(c.code), c.text) << std::hex << c.code;
}

// Every entry as it stands, in lookup order: the texts' odd spellings and
// line breaks are meant, and reports and callers compare against them.
TEST(ErrorTable, EveryEntryHasItsCodeNameAndTextInOrder)
{
    // The codes are written as numbers instead of the err constants, so the expectation does not
    // move along when a constant changes its value.
    const TERRORENTRY expected[] = {
        {0x10000000, "errUnknown", "Unknown qz7suite error."},
        {0x00000001, "errSelfNotAssigned", "The \"Self\" referenced class has not been assigned."},
        {0x00000002, "errTargetNotAssigned", "The \"Target\" referenced clsas has not been assigned."},
        {0x00010000, "errAudioUnavailable", "Audio output not available/supported."},
        {0x00010001, "errAudioNotInitialised",
         "Audio engine access attempted when audio has not been initialised."},
        {0x00010002, "errSoundLoadedBeforeAudio",
         "Sounds must not be loaded into audio has been initialised\n"
         "This allows sounds to be optimised for each audio format."},
        {0x00020000, "errFileNotFound", "The specified file could not be found."},
        {0x00020001, "errFileTypeUnknown", "The specified file is of an unrecognised type."},
        {0x00040000, "errVideoModeUnsupported",
         "The specified video mode is not supported by the display hardware."},
        {0x00040001, "errVideoNotInitialised",
         "Video access attempted when video mode has not been initialised."},
        {0x00040002, "errFramebufferDenied",
         "Application denied access to Linear Framebuffer Video under Windows 2000/XP\n"
         "This operating system prevents direct access to video memory from DOS boxes."},
        {0x00040006, "errGraphicsUnknown",
         "An unknown error has occured in the qz7suite graphics subsystem.\n"
         "Please report this error to the author of this application"},
        {0x00040003, "errWindowedModeUnavailable",
         "Application attempted to open a Windowed application when not utilising\n"
         "qz7suite DirectX GUI mode, or from an operating system other than Windows."},
        {0x00040004, "errVideoDriverMissing",
         "Required graphical driver support not found or accessible.\n"
         "Check video card drivers, or operating system compatibility."},
        {0x00040005, "errDesktopNotHighColour",
         "The application attempted to create a DirectX display on the desktop,\n"
         "but the desktop is not presently in High or True-colour mode."},
        {0x00080000, "errImageInvalidated",
         "The image memory has been marked as invalidated, and there is no handler\n"
         "installed by the image to re-validate the memory."},
        {0x00100000, "errOutOfMemory", "The memory allocation request failed; check available memory."},
        {0x00800001, "errBadAddress",
         "The specified URI (Uniform Resource Locator) is invalid.\n"
         "Ensure the URI is a full address (e.g. http://www.example.com/index.html)"},
        {0x00800002, "errSocketLibrary", "Unable to open compatible version of Winsock socket library."},
        {0x00800003, "errHostNotResolved",
         "Unable to resolve the host name. The host name may be invalid, or there\n"
         "may be a problem connecting to the DNS. (check Internet connection)"},
        {0x00800004, "errSocketOpen",
         "There was an error attempting to open the specified socket.\n"
         "Check to ensure the socket is not already open, or disabled."},
        {0x00800005, "errConnectFailed",
         "Unable to establish a connection to the host.\n"
         "There may be a network problem, or the host may be unavailable or busy."},
        {0x00800006, "errRequestSendFailed", "Unable to send transfer request to the host."},
        {0x00800007, "errUnexpectedReply", "The server returned unexpected information,"},
    };
    // The loop below indexes both arrays up to ErrorTableSize. Equal sizes keep it inside
    // expected, and a row added to only one side stops the build.
    static_assert(std::size(expected) == ErrorTableSize);
    for (int i = 0; i < ErrorTableSize; ++i) {
        const TERRORENTRY& entry = ErrorTable()[i];
        SCOPED_TRACE(expected[i].Name);
        EXPECT_EQ(entry.Code, expected[i].Code) << std::hex << entry.Code;
        // Name and Description are C strings, so STREQ is needed to compare their characters;
        // EXPECT_EQ would compare the pointers.
        EXPECT_STREQ(entry.Name, expected[i].Name);
        EXPECT_STREQ(entry.Description, expected[i].Description);
        // Looks the row up by its code instead of its index, so a search that lands on another row
        // shows up as the wrong text.
        EXPECT_EQ(ErrorDescription(expected[i].Code), expected[i].Description);
    }
}

TEST(ErrorTable, HasTwentyFourDistinctCodesInFixedOrder)
{
    // A set keeps one copy of equal values, so two rows sharing a code would leave fewer codes
    // than rows.
    std::set<int32_t> codes;
    for (int i = 0; i < ErrorTableSize; ++i)
        codes.insert(ErrorTable()[i].Code);
    EXPECT_EQ(codes.size(), 24u);
    // The order is not numeric: the first row has the highest code, 0x10000000.
    EXPECT_EQ(ErrorTable()[0].Code, errUnknown);
    EXPECT_EQ(ErrorTable()[11].Code, errGraphicsUnknown); // listed before 0x00040003
    EXPECT_EQ(ErrorTable()[12].Code, errWindowedModeUnavailable);
    // rfind with position 0 can match only at the very start, so a result of 0 means the text
    // begins with this prefix; otherwise it is npos.
    EXPECT_EQ(std::string(ErrorTable()[17].Description)
                  .rfind("The specified URI (Uniform Resource Locator) is "
                         "invalid.\nEnsure the URI is a full address (e.g. ",
                         0),
              0u);
    EXPECT_EQ(std::string(ErrorTable()[17].Description).back(), ')');
}

TEST(RaiseLibraryError, CarriesMessageAndCodeAndIsCaughtApart)
{
    try {
        RaiseLibraryError("cards.qz7", errFileNotFound);
        // Reached only if the call returns instead of throwing.
        FAIL();
    } catch (const EQZ7EXCEPTION& e) {
        // what() is the message exactly as passed, without the table's description of the code
        // added.
        EXPECT_STREQ(e.what(), "cards.qz7");
        EXPECT_EQ(e.ErrorCode, errFileNotFound);
    }
    try {
        // Without a second argument the exception carries errUnknown, not 0.
        RaiseLibraryError("no code");
    } catch (const EQZ7EXCEPTION& e) {
        EXPECT_EQ(e.ErrorCode, errUnknown);
    }
    // Other errors are not library errors.
    bool caughtAsLibrary = false;
    try {
        // Handlers are tried in order, so the library's handler gets the first chance at this
        // exception. The std::exception handler then takes it, which lets the test go on to its
        // check.
        throw std::runtime_error("other");
    } catch (const EQZ7EXCEPTION&) {
        caughtAsLibrary = true;
    } catch (const std::exception&) {
    }
    EXPECT_FALSE(caughtAsLibrary);
}

} // namespace
} // namespace qz7
