#pragma once
// A stand-in for the desktop's web opener: a script in a folder of its own
// that records how many arguments it got and each one on a line of its own.
// It renames its record into place, so a reader never sees half of it.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <unistd.h>

#include "lib/platform/WebAddress.h"

namespace qz7test {

class TSTANDINOPENER {
public:
    // Makes the script in a fresh folder named after the stem and installs
    // it as the library's opener; the destructor puts xdg-open back.
    explicit TSTANDINOPENER(const std::string& stem)
        : Dir(std::filesystem::temp_directory_path() / (stem + "-" + std::to_string(getpid())))
    {
        std::filesystem::create_directories(Dir);
        Script = Dir / "opener";
        std::ofstream(Script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << (Dir / "args.tmp").string()
                              << "'\nmv '" << (Dir / "args.tmp").string() << "' '" << Record().string()
                              << "'\n";
        std::filesystem::permissions(Script, std::filesystem::perms::owner_all);
        qz7::SetWebOpener(Script.string());
    }
    ~TSTANDINOPENER()
    {
        qz7::SetWebOpener("");
        std::error_code ignored;
        std::filesystem::remove_all(Dir, ignored);
    }
    TSTANDINOPENER(const TSTANDINOPENER&) = delete;
    TSTANDINOPENER& operator=(const TSTANDINOPENER&) = delete;

    std::filesystem::path Record() const { return Dir / "args"; }
    bool Ran() const { return std::filesystem::exists(Record()); }
    void Forget() const { std::filesystem::remove(Record()); }
    // The opener runs as a process of its own, not on the game's clock: this
    // waits for its record, up to a few seconds of real time.
    std::string Recorded() const
    {
        for (int i = 0; i < 500 && !Ran(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(Record());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path Dir, Script;
};

} // namespace qz7test
