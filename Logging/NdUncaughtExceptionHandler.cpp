/*
 * Installs a terminate handler that, when the process ends through std::terminate, gathers the
 * active exception's demangled type name, its what() text and up to 64 backtrace frames, writes
 * them as one report through TraceLog and aborts. setDefaultHandler keeps the handler it replaces
 * in gKeptHandler so that setOldHander can put it back. crashReport only formats and holds no
 * state.
 */
#include "Logging/NdUncaughtExceptionHandler.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "Logging/TraceLog.h"
#include "base/Sandbox.h"

namespace {

std::terminate_handler gKeptHandler = nullptr;

std::string demangled(const char* name) {
    if (!name) return "unknown";
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, so the unique_ptr frees it with std::free; on a
    // failed demangle (status not 0) the mangled name is returned as given.
    std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return status == 0 && d ? std::string(d.get()) : std::string(name);
}

}  // namespace

void NdUncaughtExceptionHandler::setDefaultHandler() {
    std::terminate_handler current = std::get_terminate();
    // Skipping our own handler matters when this is called twice: otherwise the kept handler would
    // become HandleUncaughtException itself, and setOldHander could never restore the earlier one.
    if (current != &HandleUncaughtException) gKeptHandler = current;
    std::set_terminate(&HandleUncaughtException);
}

void NdUncaughtExceptionHandler::setOldHander() { std::set_terminate(gKeptHandler); }

std::terminate_handler NdUncaughtExceptionHandler::getHandler() { return std::get_terminate(); }

std::string NdUncaughtExceptionHandler::crashReport(const std::string& name, const std::string& reason,
                                                    const std::vector<std::string>& callStackSymbols) {
    std::string report = "=============异常崩溃报告=============\nname:\n" + name + "\nreason:\n" + reason +
                         "\ncallStackSymbols:\n";
    for (size_t i = 0; i < callStackSymbols.size(); ++i) {
        if (i) report += "\n";
        report += callStackSymbols[i];
    }
    return report;
}

std::string NdUncaughtExceptionHandler::applicationDocumentsDirectory() const { return base::Sandbox::documents(); }

void HandleUncaughtException() {
    std::string name = "std::terminate";
    std::string reason;
    // With no active exception, as when std::terminate is called directly, the name stays
    // "std::terminate" and the reason stays empty.
    if (std::exception_ptr e = std::current_exception()) {
        name = demangled(abi::__cxa_current_exception_type() ? abi::__cxa_current_exception_type()->name() : nullptr);
        try {
            // Rethrowing is the only way to reach what(); an exception not derived from
            // std::exception falls into catch (...) and leaves the reason empty.
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            reason = ex.what();
        } catch (...) {
        }
    }
    std::vector<std::string> stack;
    void* frames[64];
    int n = backtrace(frames, 64);
    // backtrace_symbols returns one malloc'd block holding all n strings, so a single std::free
    // releases it once the strings are copied.
    if (char** symbols = backtrace_symbols(frames, n)) {
        for (int i = 0; i < n; ++i) stack.emplace_back(symbols[i]);
        std::free(symbols);
    }
    TraceLog& log = TraceLog::log();
    if (log.isEnabled()) {
        log.logWithFormat("%s", NdUncaughtExceptionHandler::crashReport(name, reason, stack).c_str());
        // The main loop will not turn again: write the report now.
        log.flush();
    }
    std::abort();
}
