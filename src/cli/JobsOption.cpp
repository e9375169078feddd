/*
 * Reads the --jobs value digit by digit, falls back to the default worker count when the option is
 * absent, and rejects any text that is not a whole number from 1 to 256.
 */
#include "cli/JobsOption.h"

#include "app/extract/ExtractDecodeAhead.h"
#include "cli/CliError.h"
#include "cli/Output.h"

int JobsOf(const TInvocation& invocation) {
    if (!invocation.Has("--jobs")) return TDecodeAhead::DefaultWorkers();
    const std::string text = invocation.Value("--jobs");
    int jobs = 0;
    for (char c : text) {
        // Checking for a value above 256 before the next digit is added keeps the product from
        // overflowing: once it is exceeded, the next digit sets jobs to 0. For example, "300" ends
        // as 300 and is rejected, and an empty value stays 0 and is rejected.
        if (c < '0' || c > '9' || jobs > 256) {
            jobs = 0;
            break;
        }
        jobs = jobs * 10 + (c - '0');
    }
    if (jobs < 1 || jobs > 256)
        throw ECliError("--jobs takes a number from 1 to 256, not '" + EscapeControls(text) + "'",
                        ExitTrouble);
    return jobs;
}
