#pragma once
// The crash handler: an exception that nothing catches ends the process
// through the terminate handler; ours first logs a report (name, reason and
// call stack) through TraceLog. Installed at start-up, the earlier handler is
// put back at termination.

#include <exception>
#include <string>
#include <vector>

class NdUncaughtExceptionHandler {
public:
    // Keeps the installed handler and installs HandleUncaughtException.
    static void setDefaultHandler();
    // Installs the kept handler again.
    static void setOldHander();
    // The handler installed now.
    static std::terminate_handler getHandler();

    // The report as logged: a heading, then name, reason and the stack, one line each.
    static std::string crashReport(const std::string& name, const std::string& reason,
                                   const std::vector<std::string>& callStackSymbols);

    std::string applicationDocumentsDirectory() const;
};

// Logs the report of the exception being handled and ends the process.
[[noreturn]] void HandleUncaughtException();
