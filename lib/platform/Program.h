#pragma once
// The program's end: RunProgram runs the program's body at the top of main,
// and EndProgram ends the program from anywhere below it by unwinding to it,
// so that every destructor and every part's shutdown runs. The window
// shell's quit path and the error report both end the program this way.
//
// Implemented with the error report (ErrorReport.cpp), where an error that
// escapes the program's body ends: the window shell needs only these
// declarations, and the error report stands on the shell, not the reverse.

namespace qz7 {

// Ends the program normally with the given exit code. It is thrown (never
// derived from std::exception, so ordinary handlers let it pass) by the quit
// path of the window (code 0) and by the error report (code 217), and caught
// by RunProgram at the top level, so that every destructor and every part's
// shutdown runs while the stack unwinds. A handler that catches everything
// must rethrow it.
class EPROGRAMEXIT {
public:
    explicit EPROGRAMEXIT(int code) : ExitCode(code) {}
    int ExitCode;
};

// The exit code of a program whose error report was shown.
inline constexpr int ErrorReportExitCode = 217;

// Runs the program's body and returns its exit code: the code of an
// EPROGRAMEXIT that ended it, or, for any other exception that escaped, the
// exit code of the error report after the report has been shown.
int RunProgram(int (*body)(void*), void* context);
template <class F> int RunProgram(F&& body)
{
    return RunProgram([](void* f) { return static_cast<int>((*static_cast<F*>(f))()); },
                      static_cast<void*>(&body));
}
// True while RunProgram is on the stack, so that the program can be ended by
// unwinding to it.
bool ProgramCanUnwind();
// Ends the program with the code: by unwinding to RunProgram where it is
// active, otherwise through the normal end of the process.
[[noreturn]] void EndProgram(int code);

} // namespace qz7
