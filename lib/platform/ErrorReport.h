#pragma once
// The error report: any error that reaches the top of the program ends in one
// message box describing it, where it happened, the system and a short stack
// trace; then the program ends with exit code 217.
//
// Two ways lead here. RunProgram (lib/platform/Program.h) catches what
// escapes the program's body, shows the report and returns 217, so every
// destructor and every part's shutdown runs. By then the stack has unwound,
// so the report is built from the stack recorded where the error was raised:
// a library error records it when it is made, any other exception in the
// runtime's throw hook. An exception that nobody catches
// at all (one leaving a noexcept function, or a program without RunProgram)
// reaches the terminate handler installed by StartErrorReportUnit, which shows
// the same report and ends the process with 217.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "lib/core/Errors.h"

namespace qz7 {

inline constexpr int StackLineCount = 9;
inline constexpr size_t ErrorTextLimit = 255;
using TSTACKLINES = std::array<std::string, StackLineCount>;

struct ErrorRecord {
    std::string Unit;        // at most 255 characters
    std::string Function;    // at most 255 characters
    std::string Description; // at most 255 characters
    // The return addresses of the frames the stack trace is taken from,
    // innermost first: the stack frame of the code that raised.
    std::vector<uintptr_t> StackFrame;
};

struct TADDRESSINFO {
    std::string Function; // empty without line information
    int32_t Line = 0;
    std::string Unit;
};

// Installs the terminate handler; the stop puts the earlier one back.
void StartErrorReportUnit();
void StopErrorReportUnit();
// The terminate handler itself.
[[noreturn]] void UnhandledErrorHook();
// True while the terminate handler runs: the program can then no longer
// unwind and ends through the normal end of the process.
bool ErrorReportInTerminate();

[[noreturn]] void ReportError(const std::string& message, int32_t code);
[[noreturn]] void FatalError(const std::string& message);
// Reports the exception being handled, described as the terminate handler
// describes it (used by RunProgram inside its catch-all).
[[noreturn]] void ReportCurrentException();

// Function, line and unit (source file) of a code address; all empty (line 0)
// where the build carries no line information.
TADDRESSINFO DescribeAddress(uintptr_t address);
// The back-trace text of a return address: the address, the function and,
// with line information, ", line " and " of " the unit. Empty where the
// address has no symbol.
std::string BackTraceText(uintptr_t address);
// The back-trace texts of the first nine frames; the rest stay empty.
TSTACKLINES StackLines(const std::vector<uintptr_t>& frames);

// The record for a message and code at an address (the rules of the report:
// the code's table text before the message, "Not provided", "None available").
ErrorRecord BuildErrorRecord(const std::string& message, int32_t code, uintptr_t address,
                             std::vector<uintptr_t> frames);
// The text of the report's box.
std::string ErrorReportText(const ErrorRecord& record);
// Shows the report and ends the program with exit code 217.
[[noreturn]] void ShowErrorReport(const ErrorRecord& record);

// The throw hook's record: the stack where the exception object at this
// address was thrown (every C++ throw passes the runtime's __cxa_throw, which
// the platform layer wraps); null where none was recorded.
const TRAISESTACK* ThrownStack(const void* object);
void NoteThrow(const void* object);

// An address as the report writes it: "0x" is the caller's, this gives the
// upper-case hexadecimal digits, at least 8, as many as a pointer needs.
std::string AddressHex(uintptr_t address);

} // namespace qz7
