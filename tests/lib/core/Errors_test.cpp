#include "lib/core/Errors.h"

#include <gtest/gtest.h>

#include <set>

namespace qz7 {
namespace {

TEST(ErrorTable, DescriptionsOfSelectedCodes)
{
    struct Case {
        int32_t code;
        const char* text;
    };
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
    for (const Case& c : cases)
        EXPECT_EQ(ErrorDescription(c.code), c.text) << std::hex << c.code;
}

TEST(ErrorTable, HasTwentyFourDistinctCodesInFixedOrder)
{
    std::set<int32_t> codes;
    for (int i = 0; i < ErrorTableSize; ++i)
        codes.insert(ErrorTable()[i].Code);
    EXPECT_EQ(codes.size(), 24u);
    EXPECT_EQ(ErrorTable()[0].Code, errUnknown);
    EXPECT_EQ(ErrorTable()[11].Code, errGraphicsUnknown); // listed before 0x00040003
    EXPECT_EQ(ErrorTable()[12].Code, errWindowedModeUnavailable);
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
        FAIL();
    } catch (const EQZ7EXCEPTION& e) {
        EXPECT_STREQ(e.what(), "cards.qz7");
        EXPECT_EQ(e.ErrorCode, errFileNotFound);
    }
    try {
        RaiseLibraryError("no code");
    } catch (const EQZ7EXCEPTION& e) {
        EXPECT_EQ(e.ErrorCode, errUnknown);
    }
    // Other errors are not library errors.
    bool caughtAsLibrary = false;
    try {
        throw std::runtime_error("other");
    } catch (const EQZ7EXCEPTION&) {
        caughtAsLibrary = true;
    } catch (const std::exception&) {
    }
    EXPECT_FALSE(caughtAsLibrary);
}

} // namespace
} // namespace qz7
