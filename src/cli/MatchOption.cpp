/*
 * Reads the --match value and builds a Find pattern from it, converting the UTF-8 bytes to a
 * QString.
 */
#include "cli/MatchOption.h"

#include <QString>

TFindPattern MatchPattern(const TInvocation& invocation) {
    const std::string text = invocation.Value("--match");
    return TFindPattern(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}
