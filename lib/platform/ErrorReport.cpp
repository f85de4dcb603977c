#include "lib/platform/ErrorReport.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <typeinfo>

#include "lib/core/Errors.h"
#include "lib/core/ProgramDir.h"
#include "lib/core/SysInfo.h"
#include "lib/platform/Program.h"
#include "lib/platform/WinShell.h"

#ifdef QZ7_HAVE_LIBBACKTRACE
#include QZ7_BACKTRACE_HEADER
#endif

namespace qz7 {
namespace {

std::terminate_handler PreviousHandler = nullptr;
bool InTerminate = false;
int RunProgramDepth = 0;
constexpr int MaxCapturedFrames = 64;

std::string Demangled(const char* name)
{
    if (!name)
        return {};
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> text(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && text ? std::string(text.get()) : std::string(name);
}

// The name of the symbol an address lies in, from the dynamic symbol table;
// empty where the address has none.
std::string DynamicSymbol(uintptr_t address)
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(address), &info) == 0 || !info.dli_sname)
        return {};
    return Demangled(info.dli_sname);
}

struct TSYMBOL {
    std::string Function;
    std::string File;
    int32_t Line = 0;
};

#ifdef QZ7_HAVE_LIBBACKTRACE
backtrace_state* BackTraceState()
{
    // One state for the program's life: libbacktrace has no way to free it.
    static backtrace_state* state = backtrace_create_state(
        nullptr, 0, [](void*, const char*, int) {}, nullptr);
    return state;
}

TSYMBOL LineSymbol(uintptr_t pc)
{
    TSYMBOL symbol;
    backtrace_state* state = BackTraceState();
    if (!state)
        return symbol;
    backtrace_pcinfo(
        state, pc,
        [](void* data, uintptr_t, const char* file, int line, const char* function) {
            auto* s = static_cast<TSYMBOL*>(data);
            if (s->Function.empty() && function) {
                s->Function = Demangled(function);
                s->File = file ? std::filesystem::path(file).filename().string() : std::string();
                s->Line = line;
            }
            return 0;
        },
        [](void*, const char*, int) {}, &symbol);
    return symbol;
}

std::string TableSymbol(uintptr_t pc)
{
    std::string name;
    backtrace_state* state = BackTraceState();
    if (!state)
        return name;
    backtrace_syminfo(
        state, pc,
        [](void* data, uintptr_t, const char* symname, uintptr_t, uintptr_t) {
            if (symname)
                *static_cast<std::string*>(data) = Demangled(symname);
        },
        [](void*, const char*, int) {}, &name);
    return name;
}
#else
TSYMBOL LineSymbol(uintptr_t)
{
    return {};
}

std::string TableSymbol(uintptr_t)
{
    return {};
}
#endif

// A return address points after the call; the call itself is one byte back.
uintptr_t CallSite(uintptr_t returnAddress)
{
    return returnAddress == 0 ? 0 : returnAddress - 1;
}

std::string AnySymbol(uintptr_t address)
{
    TSYMBOL symbol = LineSymbol(CallSite(address));
    if (!symbol.Function.empty())
        return symbol.Function;
    std::string name = TableSymbol(CallSite(address));
    return name.empty() ? DynamicSymbol(CallSite(address)) : name;
}

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

bool IsThrowMachinery(const std::string& name)
{
    return name.find("__cxa_throw") != std::string::npos || name.find("__cxa_rethrow") != std::string::npos ||
           StartsWith(name, "_Unwind_");
}

// The report's own frames and the library's raise helper, which are never
// "where it happened". Debug information names file-local functions without
// their namespaces, so both spellings are recognised.
bool IsReportMachinery(std::string name)
{
    for (const char* prefix : {"qz7::", "(anonymous namespace)::"})
        if (StartsWith(name, prefix))
            name.erase(0, std::char_traits<char>::length(prefix));
    if (StartsWith(name, "__cxxabiv1::") || StartsWith(name, "std::terminate") ||
        StartsWith(name, "backtrace") || StartsWith(name, "__interceptor_") ||
        StartsWith(name, "__sanitizer"))
        return true;
    for (const char* own :
         {"RaisingChain", "RaisedChain", "Report", "ReportException", "ReportError", "FatalError",
          "ReportCurrentException", "UnhandledErrorHook", "RunProgram", "RaiseLibraryError",
          "ShowErrorReport", "EQZ7EXCEPTION", "TRAISESTACK", "NoteThrow"}) {
        const size_t n = std::char_traits<char>::length(own);
        if (name.compare(0, n, own) == 0 &&
            (name.size() == n || name[n] == '(' || name[n] == '<' || name[n] == ':'))
            return true;
    }
    return false;
}

// The call chain from the code that raised towards main: past the throw
// (when the stack holds it: a recorded one, or the live stack in the
// terminate handler) and past the report's and the error's own frames.
std::vector<uintptr_t> TrimToRaiser(const std::vector<uintptr_t>& frames)
{
    std::vector<std::string> names;
    for (const uintptr_t frame : frames)
        names.push_back(AnySymbol(frame));
    size_t start = 0;
    for (size_t i = 0; i < names.size(); ++i)
        if (IsThrowMachinery(names[i]))
            start = i + 1;
    while (start < names.size() && (IsReportMachinery(names[start]) || IsThrowMachinery(names[start])))
        ++start;
    return std::vector<uintptr_t>(frames.begin() + static_cast<std::ptrdiff_t>(start), frames.end());
}

// The stack as it is now, trimmed to the code that raised.
std::vector<uintptr_t> RaisingChain()
{
    void* raw[MaxCapturedFrames];
    const int count = backtrace(raw, MaxCapturedFrames);
    std::vector<uintptr_t> frames;
    for (int i = 0; i < count; ++i)
        frames.push_back(reinterpret_cast<uintptr_t>(raw[i]));
    return TrimToRaiser(frames);
}

// The address of the object an exception pointer holds (the one the throw
// hook saw); null where the runtime keeps it otherwise.
const void* ExceptionObject(const std::exception_ptr& error)
{
#ifdef __GLIBCXX__
    // The GNU runtime's exception pointer is the object's address alone.
    static_assert(sizeof(std::exception_ptr) == sizeof(void*));
    const void* object = nullptr;
    std::memcpy(&object, static_cast<const void*>(&error), sizeof object);
    return object;
#else
    (void)error;
    return nullptr;
#endif
}

// Where the exception was raised: a library error brings its own stack, any
// other exception's was recorded by the throw hook. Only where neither is
// known (a throw inside the C++ library itself) is the stack as it is now
// used, which still holds the throw on the terminate path.
std::vector<uintptr_t> RaisedChain(const std::exception_ptr& error)
{
    if (!error)
        return RaisingChain();
    try {
        std::rethrow_exception(error);
    } catch (const EQZ7EXCEPTION& e) {
        if (e.RaisedAt.Count > 0)
            return TrimToRaiser(e.RaisedAt.ToVector());
    } catch (...) {
    }
    if (const TRAISESTACK* thrown = ThrownStack(ExceptionObject(error)))
        return TrimToRaiser(thrown->ToVector());
    return RaisingChain();
}

[[noreturn]] void Report(const std::string& message, int32_t code)
{
    std::vector<uintptr_t> chain = RaisingChain();
    const uintptr_t address = chain.empty() ? 0 : chain.front();
    ShowErrorReport(BuildErrorRecord(message, code, address, std::move(chain)));
}

// The text for an exception object that is not a library error, by the
// report's rules; address is where it happened.
std::string DescribeException(const std::exception_ptr& error, uintptr_t address, int32_t& code)
{
    code = errUnknown;
    try {
        std::rethrow_exception(error);
    } catch (const EQZ7EXCEPTION& e) {
        code = e.ErrorCode;
        return e.what();
    } catch (const std::exception& e) {
        return "\"" + std::string(e.what()) + "\" exception occurred at 0x" + AddressHex(address);
    } catch (...) {
    }
    return {};
}

std::string UnknownObjectText(uintptr_t address)
{
    return "Exception error; occurred at 0x" + AddressHex(address) + " stack frame: 0x" +
           AddressHex(reinterpret_cast<uintptr_t>(__builtin_frame_address(0)));
}

[[noreturn]] void ReportException(const std::exception_ptr& error)
{
    std::vector<uintptr_t> chain = RaisedChain(error);
    const uintptr_t address = chain.empty() ? 0 : chain.front();
    int32_t code = errUnknown;
    std::string message = error ? DescribeException(error, address, code) : std::string();
    bool isObject = false;
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception&) {
            isObject = true;
        } catch (...) {
        }
    }
    if (!isObject)
        message = UnknownObjectText(address);
    ShowErrorReport(BuildErrorRecord(message, code, address, std::move(chain)));
}

} // namespace

std::string AddressHex(uintptr_t address)
{
    char text[2 * sizeof(uintptr_t) + 1];
    std::snprintf(text, sizeof text, "%0*llX",
                  static_cast<int>(address > 0xFFFFFFFFu ? 2 * sizeof(uintptr_t) : 8),
                  static_cast<unsigned long long>(address));
    return text;
}

TADDRESSINFO DescribeAddress(uintptr_t address)
{
    TADDRESSINFO info;
    if (address == 0)
        return info;
    const TSYMBOL symbol = LineSymbol(CallSite(address));
    if (symbol.Line == 0 || symbol.Function.empty())
        return info;
    info.Function = symbol.Function;
    info.Line = symbol.Line;
    info.Unit = symbol.File;
    return info;
}

std::string BackTraceText(uintptr_t address)
{
    if (address == 0)
        return {};
    const TSYMBOL symbol = LineSymbol(CallSite(address));
    if (!symbol.Function.empty() && symbol.Line != 0)
        return "0x" + AddressHex(address) + " " + symbol.Function + ", line " + std::to_string(symbol.Line) +
               " of " + symbol.File;
    const std::string name = AnySymbol(address);
    return name.empty() ? std::string() : "0x" + AddressHex(address) + " " + name;
}

TSTACKLINES StackLines(const std::vector<uintptr_t>& frames)
{
    TSTACKLINES lines;
    for (size_t i = 0; i < lines.size() && i < frames.size(); ++i)
        lines[i] = BackTraceText(frames[i]);
    return lines;
}

ErrorRecord BuildErrorRecord(const std::string& message, int32_t code, uintptr_t address,
                             std::vector<uintptr_t> frames)
{
    const TADDRESSINFO where = DescribeAddress(address);
    std::string function = where.Function;
    if (where.Line != 0 && !function.empty())
        function += ",  line " + std::to_string(where.Line);
    std::string unit = where.Unit.empty() ? "Not provided" : where.Unit;
    if (function.empty())
        function = "Not provided";
    std::string text = message;
    if (!(code == errUnknown && !message.empty())) {
        const TERRORENTRY* table = ErrorTable();
        for (int i = 0; i < ErrorTableSize; ++i) {
            if (table[i].Code != code)
                continue;
            text = text.empty() ? std::string(table[i].Description) : table[i].Description + ("\n" + text);
        }
    }
    if (text.empty())
        text = "None available";
    ErrorRecord record;
    record.Unit = unit.substr(0, ErrorTextLimit);
    record.Function = function.substr(0, ErrorTextLimit);
    record.Description = text.substr(0, ErrorTextLimit);
    record.StackFrame = std::move(frames);
    return record;
}

std::string ErrorReportText(const ErrorRecord& record)
{
    std::string text = "Description: \n" + record.Description + "\n\n" + "File: ";
    text = text.substr(0, ErrorTextLimit);
    text += ProgramPath().string() + "\n" + "Unit: " + record.Unit + "\n" + "Function: " + record.Function +
            "\n" + "System: " + OsName() + ", " + std::to_string(TotalMemory() / 1048576) + "Mb RAM";
    text += "\n\nStack Trace: \n";
    for (const std::string& line : StackLines(record.StackFrame))
        text += "     " + line + "\n";
    return text;
}

void ShowErrorReport(const ErrorRecord& record)
{
    if (OnErrorReport)
        OnErrorReport();
    ShowMessageBox(WindowTitle + " Application error", ErrorReportText(record));
    RequestClose();
    EndProgram(ErrorReportExitCode);
}

void ReportError(const std::string& message, int32_t code)
{
    Report(message, code);
}

void FatalError(const std::string& message)
{
    Report(message, 0);
}

void ReportCurrentException()
{
    ReportException(std::current_exception());
}

void UnhandledErrorHook()
{
    // An error inside the report must not come back here.
    std::set_terminate(PreviousHandler ? PreviousHandler : std::abort);
    InTerminate = true;
    const std::exception_ptr error = std::current_exception();
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const EPROGRAMEXIT& exit) {
            // The program asked to end where nothing could unwind to the top.
            std::fflush(nullptr);
            std::exit(exit.ExitCode);
        } catch (...) {
        }
    }
    ReportException(error);
}

bool ErrorReportInTerminate()
{
    return InTerminate;
}

// ---- the program's end (lib/platform/Program.h) ----

int RunProgram(int (*body)(void*), void* context)
{
    struct TDEPTH {
        TDEPTH() { ++RunProgramDepth; }
        ~TDEPTH() { --RunProgramDepth; }
    } depth;
    try {
        return body(context);
    } catch (const EPROGRAMEXIT& exit) {
        return exit.ExitCode;
    } catch (...) {
        try {
            ReportCurrentException();
        } catch (const EPROGRAMEXIT& exit) {
            return exit.ExitCode;
        }
        return ErrorReportExitCode;
    }
}

bool ProgramCanUnwind()
{
    return RunProgramDepth > 0 && !ErrorReportInTerminate();
}

void EndProgram(int code)
{
    if (ProgramCanUnwind())
        throw EPROGRAMEXIT(code);
    std::cout.flush();
    std::cerr.flush();
    std::exit(code);
}

void StartErrorReportUnit()
{
    PreviousHandler = std::set_terminate(UnhandledErrorHook);
}

void StopErrorReportUnit()
{
    std::set_terminate(PreviousHandler);
    PreviousHandler = nullptr;
}

} // namespace qz7
